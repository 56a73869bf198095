#pragma once

#include "quillon/util/json.h"

#include <exception>

class MyLogger;

// The loggers under whose names the records report bad input: the names of the
// stores that own the records, so a reader's complaint lands with its store.
namespace EntityLog {
const MyLogger &playlistStore();
const MyLogger &scriptStore();
const MyLogger &userStore();
const MyLogger &lyricStore();
const MyLogger &webdavStore();
const MyLogger &audioStore();
const MyLogger &srcStore();
const MyLogger &settingStore();

// The text of a caught exception for a log message.
QString what(const std::exception &e);
// The same without the piece of input that a JSON parse error quotes, for texts that carry credentials.
QString whatWithoutInput(const std::exception &e);
} // namespace EntityLog

namespace RecordJson {

// Decodes a text that must hold a JSON object (or array); throws otherwise.
Json parseObject(const QString &text);
Json parseArray(const QString &text);

// The tolerant text reader of a record: decodes an object and reads it; on any error
// hands the exception to `onError` and gives `fallback`.
template<class T, class Read, class OnError>
T readObjectText(const QString &text, Read read, OnError onError, T fallback = T())
{
    try {
        return read(parseObject(text));
    } catch (const std::exception &e) {
        onError(e);
        return fallback;
    }
}

} // namespace RecordJson
