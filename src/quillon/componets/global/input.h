#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QRegularExpression>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// A caller's text box: an input shows it from when it is built and writes every later
// change back, so a form reads its fields from its own boxes.
class MyTextBox : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit MyTextBox(QObject *parent = nullptr) : QObject(parent) {}
    QString value() const { return m_value; }
    void setValue(const QString &v);
signals:
    void valueChanged();
private:
    QString m_value;
};

// The state behind one MyInput: whether the text matches the pattern (an unanchored
// search; patterns anchor themselves) and keeps the length range, and, with a limit, its length in UTF-16 units.
// The limit only counts. When the object is complete it runs flushInput once with
// the box's text, so `edited` fires once before any typing. A box that its form fills
// or resets afterwards (a page given its record after its inputs were built) is shown
// the same way.
class MyInputBase : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(MyTextBox *textObj READ textObj WRITE setTextObj NOTIFY configChanged)
    Q_PROPERTY(QString regex READ regex WRITE setRegex NOTIFY configChanged)
    Q_PROPERTY(int countMaxLimit READ countMaxLimit WRITE setCountMaxLimit NOTIFY configChanged)
    Q_PROPERTY(int lengthMin READ lengthMin WRITE setLengthMin NOTIFY configChanged)
    Q_PROPERTY(int lengthMax READ lengthMax WRITE setLengthMax NOTIFY configChanged)
    Q_PROPERTY(bool isFormat READ isFormat NOTIFY isFormatChanged)
    Q_PROPERTY(int countNum READ countNum NOTIFY countNumChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY countNumChanged)
    Q_PROPERTY(QString initialText READ initialText NOTIFY initialTextChanged)
public:
    explicit MyInputBase(QObject *parent = nullptr) : QObject(parent) {}

    MyTextBox *textObj() const { return m_box; }
    void setTextObj(MyTextBox *box);
    QString regex() const { return m_regex.pattern(); }
    void setRegex(const QString &pattern);
    // -1: no counter
    int countMaxLimit() const { return m_limit; }
    void setCountMaxLimit(int limit);
    // A length range the text must keep, in UTF-16 units like the counter (a pattern's
    // {a,b} counts code points); -1: no bound.
    int lengthMin() const { return m_lengthMin; }
    void setLengthMin(int n);
    int lengthMax() const { return m_lengthMax; }
    void setLengthMax(int n);
    // Whether the text's UTF-16 length is within [min, max]; a negative bound is none.
    static bool lengthFits(const QString &text, int min, int max);
    bool isFormat() const { return m_isFormat; }
    int countNum() const { return m_countNum; }
    // "count/limit", empty without a limit
    QString counterText() const;
    // the box's text when the input was built, or when its form last set it
    QString initialText() const { return m_initial; }

    // Every change of the text: into the box, then the pattern, the count and `edited`.
    Q_INVOKABLE void flushInput(const QString &text);
    void flushIsFormat(const QString &text);
    void flushCountNum(const QString &text);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void configChanged();
    void initialTextChanged();
    void isFormatChanged();
    void countNumChanged();
    // the caller's onChanged
    void edited(const QString &text);

private:
    void takeBoxText();

    MyTextBox *m_box = nullptr;
    bool m_complete = false;
    QString m_written; // what the input last wrote into the box
    QRegularExpression m_regex;
    bool m_hasRegex = false;
    int m_limit = -1;
    int m_lengthMin = -1;
    int m_lengthMax = -1;
    bool m_isFormat = true;
    int m_countNum = 0;
    QString m_initial;
};
