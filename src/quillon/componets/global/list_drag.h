#pragma once

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include "quillon/componets/global/list_store.h"

// Dragging a row by its handle: which slot the row would drop into, how the rows
// between make room, and how fast the list scrolls while the row is held near an
// edge. The view reports the pointer (in its own coordinates) and its scroll
// position; on release the controller's dragItem moves the item. Rows have one
// extent (the fixed row height), so no row is measured.
class MyListDragCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyListBaseStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(double rowExtent READ rowExtent WRITE setRowExtent NOTIFY geometryChanged)
    Q_PROPERTY(double topInset READ topInset WRITE setTopInset NOTIFY geometryChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY geometryChanged)
    Q_PROPERTY(bool active READ active NOTIFY dragChanged)
    Q_PROPERTY(int from READ from NOTIFY dragChanged)
    Q_PROPERTY(int slot READ slot NOTIFY dragChanged)
    Q_PROPERTY(double rowY READ rowY NOTIFY dragChanged)
    Q_PROPERTY(double autoScrollSpeed READ autoScrollSpeed NOTIFY dragChanged)
public:
    // the edge zone is half a row; at the very edge the list scrolls this many rows a second
    static constexpr double edgeZoneRows = 0.5;
    static constexpr double maxRowsPerSecond = 12;

    explicit MyListDragCtrl(QObject *parent = nullptr) : QObject(parent) {}

    MyListBaseStore *store() const { return m_store; }
    void setStore(MyListBaseStore *s);
    double rowExtent() const { return m_extent; }
    void setRowExtent(double v);
    double topInset() const { return m_topInset; }
    void setTopInset(double v);
    double viewportHeight() const { return m_viewport; }
    void setViewportHeight(double v);

    bool active() const { return m_from >= 0; }
    int from() const { return m_from; }
    // where the row would land (its index after the move)
    int slot() const { return m_slot; }
    // the dragged row's top in content coordinates
    double rowY() const { return m_rowY; }
    // logical pixels per second; negative scrolls up
    double autoScrollSpeed() const { return m_speed; }

    // Pressed on the handle of row `index`, pointer at pointerY in the view.
    Q_INVOKABLE bool begin(int index, double pointerY, double contentY);
    Q_INVOKABLE void move(double pointerY, double contentY);
    // The list scrolled by itself; the row keeps following the pointer.
    Q_INVOKABLE void scrolled(double contentY) { move(m_pointerY, contentY); }
    // How far to scroll in `ms`, clamped to the content (0 … maxContentY).
    Q_INVOKABLE double autoScrollStep(double ms, double contentY, double maxContentY) const;
    // Dropped: the controller moves the item (the new index counting positions
    // before the row was taken out). False when nothing moved.
    Q_INVOKABLE bool end();
    Q_INVOKABLE void cancel();
    // -1, 0 or 1: how many rows the row at `index` is pushed while another is dragged
    Q_INVOKABLE int rowShift(int index) const;

signals:
    void storeChanged();
    void geometryChanged();
    void dragChanged();

private:
    int count() const;
    void update();

    QPointer<MyListBaseStore> m_store;
    double m_extent = 0;
    double m_topInset = 0;
    double m_viewport = 0;
    int m_from = -1;
    int m_slot = -1;
    double m_grab = 0;       // pointer below the row's top when pressed
    double m_pointerY = 0;
    double m_contentY = 0;
    double m_rowY = 0;
    double m_speed = 0;
};
