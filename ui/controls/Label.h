#pragma once
#include <QWidget>

// A caption drawn from its left edge and cut at its right edge: no wrapping,
// no ellipsis. A single '&' underlines the next character, "&&" draws one '&'.
// A caption cut at the edge shows whole as the tooltip.
class Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString &caption);
    // A label that sizes itself grows or shrinks to its caption's width.
    void setAutoSize(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitToCaption();
    void updateToolTip();

    QString caption_;
    bool autoSize_ = false;
};
