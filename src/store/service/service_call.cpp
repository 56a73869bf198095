/*
 * Sends one request through the shared network client and wraps the reply in an envelope for the
 * stores. The three calls prepare their arguments through argsOf and differ in method and body.
 */
#include "store/service/service_call.h"

#include "manager/net_manager.h"
#include "quillon/util/event.h"

namespace ServiceCall {

namespace {
MyNetArgs argsOf(Json query, MyErrTipStr_c errs, bool tip)
{
    MyNetArgs args;
    args.errTipObj(std::move(errs)).doErrTip(tip);
    // Anything but a non-empty object is left out, so a null query adds no parameters.
    if (query.is_object() && !query.empty())
        args.queryParameters(std::move(query));
    return args;
}
} // namespace

QCoro::Task<Env> get(QString path, Json query, MyErrTipStr_c errs, bool tip)
{
    const MyNetArgs args = argsOf(std::move(query), std::move(errs), tip);
    auto asking = WvnNetManager_c::to().myGet(std::move(path), tip, args);
    const MyNetResp resp = co_await asking;
    co_return MyResponse_c::fromResp(resp);
}

QCoro::Task<Env> postForm(QString path, Json query, Json form, MyErrTipStr_c errs, bool tip)
{
    MyNetArgs args = argsOf(std::move(query), std::move(errs), tip);
    if (form.is_object() && !form.empty())
        args.data(std::move(form));
    auto asking = WvnNetManager_c::to().myPost(std::move(path), args);
    const MyNetResp resp = co_await asking;
    co_return MyResponse_c::fromResp(resp);
}

QCoro::Task<Env> postJson(QString path, Json query, Json body, MyErrTipStr_c errs, bool tip)
{
    MyNetArgs args = argsOf(std::move(query), std::move(errs), tip);
    // Unlike the form fields above, the body is set unconditionally, even when it is null or
    // empty.
    args.data(std::move(body));
    auto asking = WvnNetManager_c::to().myPost_json(std::move(path), args);
    const MyNetResp resp = co_await asking;
    co_return MyResponse_c::fromResp(resp);
}

void noteOutOfReach(MyObj_c<bool> *box, const Env &env)
{
    // Written on success as well, so a true left from an earlier call is cleared. env must not be
    // null.
    if (box)
        box->value = env->isFaild_external();
}

} // namespace ServiceCall
