#pragma once

#include "quillon/componets/global/list_store.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class AudioStore;

// The state of the page "音效", made by its route: the five fixed sound effects as a
// list; one of them (or none) is the audio store's current effect, which a row's button
// switches. Without a store every row shows " 使用 " and does nothing.
class WvnAudioEffectPage : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyListBaseStore *list READ list CONSTANT)
    Q_PROPERTY(int current READ current NOTIFY currentChanged) // 0: none
public:
    explicit WvnAudioEffectPage(AudioStore *audio, QObject *parent = nullptr);
    ~WvnAudioEffectPage() override;

    MyListBaseStore *list() const { return m_list.get(); }
    int current() const;

    static QString title(int code);
    static QString secondLine(int code); // empty for none
    // The row's button: "取消使用" on the current effect, else " 使用 ".
    Q_INVOKABLE QString buttonText(int code) const;
    // The row's button was tapped: clears the current effect, or applies this one.
    Q_INVOKABLE void tapButton(int code);

    MyListHooks_c hooks() const override;

signals:
    void currentChanged();

private:
    std::unique_ptr<MyListStore<int>> m_list;
    QPointer<AudioStore> m_audio;
};
