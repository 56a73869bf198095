#pragma once

#include "quillon/manager/popup.h"

#include <QStringList>
#include <QMetaObject>

// The popup service as a test sees it: records every message shown, in order
// ("toast:…", "success:…", "loading:…", "snack:…"), and answers snack bars as
// scripted (presses the button of a bar whose button text matches, as it is shown).
class ScriptedPopup {
public:
    ScriptedPopup()
    {
        MyPopup &p = MyPopup::get();
        m_connections << QObject::connect(&p, &MyPopup::toastShown, [this](const QString &t) { m_shown << "toast:" + t; });
        m_connections << QObject::connect(&p, &MyPopup::successShown, [this](const QString &t) { m_shown << "success:" + t; });
        m_connections << QObject::connect(&p, &MyPopup::loadingShown, [this](const QString &t) { m_shown << "loading:" + t; });
        m_connections << QObject::connect(&p, &MyPopup::snackBarQueued,
            [this](MySnackBar *bar) { m_shown << "snack:" + bar->title(); });
        m_connections << QObject::connect(&p, &MyPopup::snackBarChanged, [this] { answer(); });
    }
    ~ScriptedPopup()
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
    }
    ScriptedPopup(const ScriptedPopup &) = delete;
    ScriptedPopup &operator=(const ScriptedPopup &) = delete;

    // Presses the button labelled `text` of every snack bar that shows one.
    void pressSnackButtonOf(const QString &text) { m_press << text; }

    QStringList shown() const { return m_shown; }
    QStringList toasts() const
    {
        QStringList out;
        for (const QString &s : m_shown)
            if (s.startsWith(QLatin1String("toast:")))
                out << s.mid(6);
        return out;
    }

private:
    void answer()
    {
        MySnackBar *bar = MyPopup::get().snackBar();
        if (bar && m_press.contains(bar->buttonText()))
            bar->pressButton();
    }

    QStringList m_shown;
    QStringList m_press;
    QList<QMetaObject::Connection> m_connections;
};
