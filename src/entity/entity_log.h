#pragma once

#include "quillon/util/logger.h"

// The loggers under whose names the records report bad input: the names of the
// stores that own the records, so a reader's complaint lands with its store.
namespace EntityLog {
const MyLogger &playlistStore();
const MyLogger &scriptStore();
const MyLogger &userStore();
const MyLogger &lyricStore();
const MyLogger &webdavStore();

// The text of a caught exception for a log message.
QString what(const std::exception &e);
// The same without the piece of input that a JSON parse error quotes, for texts that carry credentials.
QString whatWithoutInput(const std::exception &e);
} // namespace EntityLog
