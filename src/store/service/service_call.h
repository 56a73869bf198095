#pragma once

#include "quillon/util/json.h"
#include "quillon/util/response.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

template<typename T> class MyObj_c;

// The stores' calls to the maker's service: one request through the program's
// network client, answered with its envelope (code -1 when no reply came). `tip`
// shows the table's text (or the shared one's) for a failure.
namespace ServiceCall {
using Env = std::shared_ptr<const MyResponse_c>;

// GET with query parameters (an object; empty for none).
QCoro::Task<Env> get(QString path, Json query, MyErrTipStr_c errs, bool tip);
// POST of the query parameters, with form fields as the body (an object; empty for none).
QCoro::Task<Env> postForm(QString path, Json query, Json form, MyErrTipStr_c errs, bool tip);
// POST of a JSON body (a text is sent as it is) with query parameters.
QCoro::Task<Env> postJson(QString path, Json query, Json body, MyErrTipStr_c errs, bool tip);
// Tells the caller's box (when given) whether the service was out of reach, so it can
// fall back on its offline copy.
void noteOutOfReach(MyObj_c<bool> *box, const Env &env);
} // namespace ServiceCall
