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

signals:
    void toastShown(const QString &text);

private:
    MyPopup() = default;
};
