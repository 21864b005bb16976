#pragma once
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

// Answers the program's message boxes as a user would, and keeps what they said.
class ModalWatcher : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    explicit ModalWatcher(QObject *parent = nullptr);
    // Clicks this button instead of the default one in the next boxes.
    void answerWith(QMessageBox::StandardButton button) { answer_ = button; }
    // Runs while a box is up, before it is answered.
    void onShown(std::function<void(QMessageBox *)> f) { onShown_ = std::move(f); }

    QList<Seen> seen;
    QStringList texts() const;

private:
    void poll();

    QTimer timer_;
    QMessageBox::StandardButton answer_ = QMessageBox::NoButton;
    std::function<void(QMessageBox *)> onShown_;
};
