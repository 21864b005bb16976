#pragma once
#include <QAbstractScrollArea>
#include <QByteArray>

// Bytes as lines of sixteen: the offset, the bytes in hex, and the printable
// ASCII ones as themselves. Only the lines in sight are drawn, so megabytes
// cost nothing until they are scrolled to.
class HexView : public QAbstractScrollArea {
public:
    static constexpr int kBytesPerLine = 16;

    explicit HexView(QWidget *parent = nullptr);
    void setBytes(const QByteArray &bytes);
    qsizetype lineCount() const { return (bytes_.size() + kBytesPerLine - 1) / kBytesPerLine; }
    QString line(qsizetype index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();
    int linesInSight() const;

    QByteArray bytes_;
};
