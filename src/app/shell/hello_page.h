#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

class MyRoute_c;
class QQmlEngine;
class QJSEngine;

// The hello page's tabs.
enum class HelloPageShowType_e { Help, Recommend, NewFuture };

// One tip: its title, its content (may be empty) and what a tap does.
struct _MyTipObj_c {
    QString title;
    QString content;
    QString link;                // an online help article
    QString route;               // a route of the route table
    std::function<void()> onTap; // wins over the route and the link

    bool hasTarget() const { return bool(onTap) || !route.isEmpty() || !link.isEmpty(); }
};

// The tab the hello page shows, kept for the run: the start hook sets it to what is
// new after an update, the page's tabs set it, and it starts on the recommended tips.
class HelloPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int showType READ showTypeIndex WRITE setShowTypeIndex NOTIFY showTypeChanged)
public:
    static HelloPageState &get();
    static HelloPageState *create(QQmlEngine *, QJSEngine *);

    HelloPageShowType_e showType() const { return m_showType; }
    void setShowType(HelloPageShowType_e type);
    int showTypeIndex() const { return int(m_showType); }
    void setShowTypeIndex(int index);

signals:
    void showTypeChanged();

private:
    HelloPageState() = default;
    HelloPageShowType_e m_showType = HelloPageShowType_e::Recommend;
};

// The hello page ("/hello"): three fixed tip lists, built with each page, and what a
// tap on a tip does: its action, else its route, else its link when it is a web address.
class HelloPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HelloPageCtrl)
    QML_UNCREATABLE("made by its route")
    // the current tab's rows: {title, content, arrow}
    Q_PROPERTY(QVariantList tips READ tips NOTIFY tipsChanged)
public:
    // Its tips open routes of `navigator`; without one a route tip leads nowhere.
    explicit HelloPage(MyRoute_c *navigator, QObject *parent = nullptr);

    const QList<_MyTipObj_c> &list(HelloPageShowType_e type) const;
    QVariantList tips() const;

    // A tap on a row of the current tab; out of range does nothing.
    Q_INVOKABLE void tap(int index);
    // " 开始使用 ": back to the page beneath.
    Q_INVOKABLE void start();

    static QString guideMarkdown(const QString &title);

signals:
    void tipsChanged();

private:
    void openRoute(const QString &route) const;
    // What a tap on the tip does exists: its action, its link, or its route's page.
    bool hasTarget(const _MyTipObj_c &tip) const;
    static void showGuide(const QString &title);
    static void showSmoothness();

    QList<_MyTipObj_c> m_help;
    QList<_MyTipObj_c> m_recommend;
    QList<_MyTipObj_c> m_newFuture;
    QPointer<MyRoute_c> m_navigator;
};
