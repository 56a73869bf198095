#pragma once

#include "quillon/manager/sheet.h"

#include <QMap>
#include <QStringList>

// Answers the sheets as they open, by title, and remembers each title and content:
// "confirm" taps the confirm button, anything else (or no entry) closes the sheet; a sheet
// whose title is `hold` stays open until the test answers it.
struct SheetAnswers {
    QStringList titles;
    QStringList contents;
    QMap<QString, QString> answers;
    QString hold;
    MySheet *held = nullptr;
    QMetaObject::Connection c;
    SheetAnswers()
    {
        MySheets::get().setOverlayReady(true);
        c = QObject::connect(&MySheets::get(), &MySheets::sheetOpened, [this](MySheet *s) {
            titles << s->title();
            contents << s->contentStr();
            if (s->title() == hold) {
                held = s;
                return;
            }
            const bool confirm = answers.value(s->title()) == QLatin1String("confirm");
            QMetaObject::invokeMethod(s, [s, confirm] { confirm ? s->confirm() : s->cancel(); }, Qt::QueuedConnection);
        });
    }
    ~SheetAnswers()
    {
        QObject::disconnect(c);
        MySheets::get().resetForTests();
        MySheets::get().setOverlayReady(false);
    }
    SheetAnswers(const SheetAnswers &) = delete;
    SheetAnswers &operator=(const SheetAnswers &) = delete;
};
