#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

class QParallelAnimationGroup;
class QQmlComponent;
class WvnPageStack;

// What a page knows of the stack holding it: WvnPageStack.index, .view, .onActivated and
// .onDeactivating in the page's QML.
class WvnPageStackAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int index READ index NOTIFY placeChanged)
    Q_PROPERTY(WvnPageStack *view READ view NOTIFY placeChanged)
public:
    explicit WvnPageStackAttached(QObject *page);

    int index() const { return m_index; }
    WvnPageStack *view() const { return m_view; }
    void setPlace(WvnPageStack *view, int index);

signals:
    void placeChanged();
    // the page is on top and its slide is over
    void activated();
    // the page leaves the top: another comes over it, or it closes
    void deactivating();

private:
    QPointer<WvnPageStack> m_view;
    int m_index = -1;
};

// The window's pages, one over the other, following the route navigator. A page is made
// from its file with its route's properties and fills the stack; a new one slides in from
// the right while the one beneath moves aside, and slides back out when it closes. A page
// over which a route that is not opaque opens stays drawn, in place, beneath it.
// Made in C++ so the window's first page waits for no module beyond Qt Quick.
class WvnPageStack : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(WvnPageStackAttached)
    Q_PROPERTY(QObject *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QQuickItem *currentItem READ currentItem NOTIFY currentItemChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int slideMs READ slideMs WRITE setSlideMs NOTIFY slideMsChanged)
public:
    explicit WvnPageStack(QQuickItem *parent = nullptr);
    ~WvnPageStack() override;

    static WvnPageStackAttached *qmlAttachedProperties(QObject *object);

    // the navigator whose routes say which pages are opaque
    QObject *router() const { return m_router; }
    void setRouter(QObject *router);
    int depth() const { return int(m_pages.size()); }
    QQuickItem *currentItem() const;
    bool busy() const;
    int slideMs() const { return m_slideMs; }
    void setSlideMs(int ms);

    // Makes `page` with `properties` (those it has) and puts it on top, sliding when
    // `animated` unless the properties say it slides itself ("slidesOwn").
    Q_INVOKABLE void push(const QUrl &page, const QVariantMap &properties, bool animated);
    // Closes the top page.
    Q_INVOKABLE void pop(bool animated);
    // Closes `page` wherever it is, at once: a page that slid away itself.
    Q_INVOKABLE void remove(QQuickItem *page);
    // Whether the top page was opened to slide in and out itself.
    Q_INVOKABLE bool topSlidesOwn() const;
    Q_INVOKABLE QQuickItem *get(int index) const;

signals:
    void routerChanged();
    void depthChanged();
    void currentItemChanged();
    void busyChanged();
    void slideMsChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Page {
        QPointer<QQuickItem> item;
        QPointer<QQmlComponent> component;
        QString routeName;
        bool slidesOwn = false;
        quint64 id = 0;
    };

    int indexOf(const QQuickItem *page) const; // -1: not on the stack
    QQuickItem *make(const QUrl &url, const QVariantMap &properties, QQmlComponent **component);
    bool isOpaque(const QString &routeName) const;
    // a slide under way ends where it was going
    void finishSlide();
    void slide(QQuickItem *entering, qreal enterFrom, QQuickItem *leaving, qreal leaveTo);
    void afterSlide();
    void dispose(const Page &page);
    void showBeneath();
    void placesChanged(QQuickItem *oldTop);

    QPointer<QObject> m_router;
    QList<Page> m_pages;
    QList<Page> m_leaving; // closed, kept while they slide out
    QParallelAnimationGroup *m_slide = nullptr;
    int m_slideMs = 400;
    quint64 m_lastId = 0;
};
