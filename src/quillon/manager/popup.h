#pragma once

#include <QObject>
#include <QString>

// The one entry for what pops up over the window. Views render its signals;
// logic and tests only talk to it.
class MyPopup : public QObject {
    Q_OBJECT
public:
    static MyPopup &get();

    // A short toast at the top; an empty text shows nothing.
    static void showSWinToast(const QString &text);
    // Restyles the toast and loading overlay from the current theme (after every theme change).
    static void setStyle();

signals:
    void toastShown(const QString &text);
    void styleChanged();

private:
    MyPopup() = default;
};
