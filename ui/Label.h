#pragma once
#include <QWidget>

// A caption drawn from its left edge and cut at its right edge: no wrapping,
// no ellipsis. A single '&' underlines the next character, "&&" draws one '&'.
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

private:
    void fitToCaption();

    QString caption_;
    bool autoSize_ = false;
};
