#include "quillon/manager/popup.h"

MyPopup &MyPopup::get()
{
    static MyPopup popup;
    return popup;
}

void MyPopup::showSWinToast(const QString &text)
{
    if (text.isEmpty())
        return;
    emit get().toastShown(text);
}

void MyPopup::setStyle()
{
    emit get().styleChanged();
}
