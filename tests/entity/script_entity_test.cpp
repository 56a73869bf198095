// test-label: tasks
#include "entity/script_entity.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

// Checks how a script is read from JSON, written back and copied. A table row supplies the input
// text, the text expected once the script is written again, and the start of the log record a
// broken part must leave. The row goes through the object reader first and then through the text
// reader, whose results must compare equal. A separate test changes a copy and looks at the
// source, so shared data between the two would show.
class ScriptEntityTest : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void copiesAreTheirOwn();
};

void ScriptEntityTest::reading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("written"); // toJsonOrNull
    QTest::addColumn<QString>("logged"); // prefix of the one SEVERE record, empty for none
    QTest::newRow("list null") << R"({"list":null})"
                               << "null"
                               << "";
    QTest::newRow("no list") << "{}"
                             << "null"
                             << "";
    QTest::newRow("empty list") << R"({"list":[]})"
                                << R"({"list":[]})"
                                << "";
    // A value of the wrong type still leaves a list, though an empty one, so it is written as []
    // and not as null like a missing list.
    QTest::newRow("list not a list") << R"({"list":"x"})"
                                     << R"({"list":[]})"
                                     << "json['list'] 解析错误";
    QTest::newRow("task type as text drops it and the rest")
        << R"({"list":[{"type":20},{"type":"30"},{"type":30}]})"
        << R"({"list":[{"type":20,"conditionlist":[],"worklist":[]}]})"
        << "json['list'] 解析错误";
    QTest::newRow("task without type is Undefined") << R"({"list":[{}]})"
                                                    << R"({"list":[{"type":1,"conditionlist":[],"worklist":[]}]})"
                                                    << "";
    // Covers three triggers at once: 110 has no data and gets an empty map, 104 is no known code
    // and becomes 1, and 103 keeps its seek of 5000.
    QTest::newRow("trigger codes: Dispose kept, unknown is Undefined, null data empty")
        << R"({"list":[{"type":30,"conditionlist":[{"type":110},{"type":104,"data":null},{"type":103,"data":{"seek":5000}}]}]})"
        << R"({"list":[{"type":30,"conditionlist":[{"type":110,"data":{}},{"type":1,"data":{}},{"type":103,"data":{"seek":5000}}],"worklist":[]}]})"
        << "";
    // The failure stays inside the worklist: 142 is kept, 5 fails, 150 behind it is dropped, and
    // task 10 itself survives.
    QTest::newRow("a broken work keeps the works before it and the task")
        << R"({"list":[{"type":10,"worklist":[{"type":142,"data":{"setSpeed":2.0}},5,{"type":150}]}]})"
        << R"({"list":[{"type":10,"conditionlist":[],"worklist":[{"type":142,"data":{"setSpeed":2.0}}]}]})"
        << "json['worklist'] 解析错误";
    // Triggers and works fail separately: 101 with a list as data ends the triggers after 100, yet
    // work 110 of the same task is still read.
    QTest::newRow("trigger data not a map ends the triggers")
        << R"({"list":[{"type":20,"conditionlist":[{"type":100},{"type":101,"data":[1]}],"worklist":[{"type":110}]}]})"
        << R"({"list":[{"type":20,"conditionlist":[{"type":100,"data":{}}],"worklist":[{"type":110,"data":{}}]}]})"
        << "json['conditionlist'] 解析错误";
}

void ScriptEntityTest::reading()
{
    QFETCH(QString, json);
    QFETCH(QString, written);
    QFETCH(QString, logged);
    LogCapture log;
    const auto script = ScriptEntity_c::fromJson(JsonHelper::parse(json));
    QCOMPARE(JsonHelper::dump(script.toJsonOrNull()), written);
    // Counted before the text reader runs below, since that goes through the same broken JSON
    // again. One record also means that a failure in an inner list is not reported a second time
    // by the outer one.
    QCOMPARE(log.records.size(), logged.isEmpty() ? 0 : 1);
    if (!logged.isEmpty()) {
        QCOMPARE(log.count(MyLogLevel::SEVERE, logged), 1);
        QCOMPARE(log.records.first().loggerName, u"ScriptStore"_qs);
    }
    // the text reader agrees, and a text that is no JSON object gives no list
    QVERIFY(ScriptEntity_c::fromJsonStr(json) == script);
    QVERIFY(!ScriptEntity_c::fromJsonStr(u"[1]"_qs).list);
}

void ScriptEntityTest::copiesAreTheirOwn()
{
    auto script = ScriptEntity_c::fromJson(
        Json::parse(R"({"list":[{"type":30,"conditionlist":[{"type":103,"data":{"seek":1}}],"worklist":[]}]})"));
    (*script.list)[0].conditionlist[0].listenerId.value = 9;
    ScriptEntity_c copy = script.copyWith();
    QVERIFY(copy == script);
    QVERIFY(!(*copy.list)[0].conditionlist[0].listenerId.value); // a copy is not bound
    (*copy.list)[0].conditionlist[0].data["seek"] = 2;
    // The data map belongs to the copy: writing 2 there must leave the 1 in the source.
    QVERIFY((*script.list)[0].conditionlist[0].data["seek"] == Json(1));

    // A given list replaces the old one even when it is empty, while a script without a list is
    // copied without one.
    const ScriptEntity_c given = script.copyWith(QList<ScriptItem_c> {});
    QVERIFY(given.list && given.list->isEmpty());
    QVERIFY(!ScriptEntity_c().copyWith().list);
    QCOMPARE(ScriptCodes::logName(ScriptConditionType_e::Dispose), u"ScriptConditionType_e.Dispose"_qs);
}

WVN_TEST_MAIN(ScriptEntityTest)
#include "script_entity_test.moc"
