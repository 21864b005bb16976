#pragma once
#include "ui/Unit1.h"

#include <memory>

// The real window on a database, shown and active, as the user sees it.
struct TestWindow {
    std::unique_ptr<TForm1> form;

    explicit TestWindow(const QString &database);
    TForm1 *operator->() const { return form.get(); }
    // The SQL put into the editor, then Enter.
    void run(const QString &sql);
};

// Types as the keyboard would; QTest's own keyClicks takes ASCII only.
void typeInto(QWidget *widget, const QString &text);
