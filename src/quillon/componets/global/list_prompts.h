#pragma once

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;
class MySheet;

// An entry of a list's menu sheet: a row with a title, an explanation, a leading
// icon or picture and, for the scroll positions, a row of number buttons.
struct MyListMenuItem_c {
    QString title;
    QString depict;
    QString icon;    // a kit icon name
    QString picture; // a kit picture name
    bool enabled = true;
    bool arrow = false;       // a right arrow at the end
    QList<int> positions;     // number buttons; a tap gives the number to onPosition
    std::function<void()> action;          // runs after the sheet has closed
    std::function<void(int)> onPosition;   // the same for a number button
};

// What an item-menu hook answers: a title, an explanation and the entries; no
// entries opens nothing.
struct MyListMenuAnswer_c {
    std::optional<QString> title;
    std::optional<QString> depict;
    std::optional<QList<MyListMenuItem_c>> entries;
};

// The questions the list framework asks the user: a confirmation alert and the
// selection sheet. State on the UI thread that tests answer; while a sheet layer is
// there each question also opens as a sheet of MySheets (the alert sheet, and a
// content sheet of the entries, MyListMenuSheet), and an answer on either side
// closes the other. One alert and one sheet at a time, a newer one supersedes.
class MyListPrompts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool alertOpen READ alertOpen NOTIFY alertChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY alertChanged)
    Q_PROPERTY(QString alertText READ alertText NOTIFY alertChanged)
    Q_PROPERTY(QString alertCancel READ alertCancel NOTIFY alertChanged)
    Q_PROPERTY(QString alertConfirm READ alertConfirm NOTIFY alertChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetDepict READ sheetDepict NOTIFY sheetChanged)
    Q_PROPERTY(QVariantList sheetEntries READ sheetEntries NOTIFY sheetChanged)
public:
    static MyListPrompts &get();
    static MyListPrompts *create(QQmlEngine *, QJSEngine *);

    // True when confirmed; false when cancelled or superseded.
    QCoro::Task<bool> alert(QString title, QString text, QString cancelText = QStringLiteral("取消"),
        QString confirmText = QStringLiteral("确定"));
    void select(QString title, QString depict, QList<MyListMenuItem_c> entries);

    bool alertOpen() const { return m_alertOpen; }
    QString alertTitle() const { return m_alertTitle; }
    QString alertText() const { return m_alertText; }
    QString alertCancel() const { return m_alertCancel; }
    QString alertConfirm() const { return m_alertConfirm; }
    bool sheetOpen() const { return m_sheetOpen; }
    QString sheetTitle() const { return m_sheetTitle; }
    QString sheetDepict() const { return m_sheetDepict; }
    QVariantList sheetEntries() const;
    const QList<MyListMenuItem_c> &entries() const { return m_entries; }

    Q_INVOKABLE void answerAlert(bool confirmed);
    // closes the sheet, then runs the entry's action (a disabled entry does nothing)
    Q_INVOKABLE void chooseEntry(int entry);
    Q_INVOKABLE void choosePosition(int entry, int position);
    Q_INVOKABLE void closeSheet();

    void resetForTests();
    // the content of the selection sheet
    static QUrl menuSheetUrl();

signals:
    void alertChanged();
    void sheetChanged();
    void alertAnswered();
    // what was asked, for tests and logs
    void alertShown(const QString &title);
    void sheetShown(const QString &title);

private:
    MyListPrompts() = default;

    bool m_alertOpen = false;
    QString m_alertTitle, m_alertText, m_alertCancel, m_alertConfirm;
    quint64 m_alertSerial = 0;
    QHash<quint64, bool> m_answers;
    QPointer<MySheet> m_alertSheet;
    QPointer<MySheet> m_menuSheet;
    quint64 m_sheetSerial = 0;
    bool m_sheetOpen = false;
    QString m_sheetTitle, m_sheetDepict;
    QList<MyListMenuItem_c> m_entries;
};
