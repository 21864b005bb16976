#pragma once

#include <QImage>
#include <QPixmap>
#include <QPushButton>

// A push button with a picture left of its caption, both centred together.
// The glyph is a strip of square pictures: the first for the enabled button,
// the second (if any) for the disabled one, which is drawn embossed.
class BitBtn : public QPushButton
{
    Q_OBJECT

public:
    // Space between the picture and the caption, in pixels.
    static constexpr int kSpacing = 4;

    explicit BitBtn(const QString &caption, QWidget *parent = nullptr);

    // The pictures side by side; their number is width / height.
    void setGlyph(const QImage &pictures);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_upPicture;
    QPixmap m_disabledPicture;
};
