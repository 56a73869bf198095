// The engine (libmpv) and the in-process probe's libraries (libavformat, libavcodec,
// libavutil) pull in some two hundred shared libraries. The program is not linked
// against them: the functions it calls are defined here and open their library on the
// first call, so a start that plays nothing and probes nothing never loads them.
#include "platform/lazy_library.h"

#include <mpv/client.h>
#include <mpv/render.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

namespace {

// One object stands for each shared library, and the functions below that belong to it go through
// that object. The unnamed namespace keeps the four out of reach of other files, so code elsewhere
// gets at these libraries by calling the usual C functions. The library opened must match the
// headers included above: the callers read fields of its structs directly, and the compiler fixes
// those offsets from the headers.
LazyLibrary g_mpv{WVN_SONAME_MPV};
// The probe for song records calls into this one first: demuxerOfExtension() fills its table with
// av_find_input_format before it looks at the path's extension. So a file with an unknown ending
// needs libavformat just as an .mp3 does.
LazyLibrary g_avformat{WVN_SONAME_AVFORMAT};
// A song-tags probe answered from the container's header calls none of the functions forwarded to
// this library: headerDuration() and songTagsJson() use libavutil alone. Decoders are looked up
// and opened only when the probe goes past the header, while streamJson() needs codec descriptors
// at either depth.
LazyLibrary g_avcodec{WVN_SONAME_AVCODEC};
// libavformat and libavcodec depend on libavutil themselves, so this has to name the very
// libavutil they were built against. With a second copy in the process, av_log_set_level would
// quiet the wrong one and the libraries would go on printing about broken files.
LazyLibrary g_avutil{WVN_SONAME_AVUTIL};

} // namespace

// mpv_create is where the engine starts: without the library it fails as libmpv's own does
extern "C" mpv_handle *mpv_create(void)
{
    // A null handle is how libmpv reports that it could not create a player, so a caller needs one
    // check for both a missing library and a failed start. The test comes before the look-up, as
    // there is nothing to find mpv_create in until the library is open. The forwards below that
    // take an mpv_handle depend on this step too: the handle they are given comes from a
    // successful call here.
    if (!g_mpv.open())
        return nullptr;
    // The look-up runs once, on the first call that gets past the check above, and later calls
    // reuse the pointer; C++ makes the initialisation of a local static safe when threads arrive
    // together. A call that returned early never reaches this line, so a failed open leaves no
    // pointer behind. decltype only takes the function's type from mpv's header, without calling
    // it, so the pointer's signature follows the header.
    static const auto real = lazyResolve<decltype(&::mpv_create)>(g_mpv, "mpv_create");
    // The call has to go through the pointer: the plain name mpv_create means this function here,
    // which would call itself without end.
    return real();
}

// Each line gives the library, the return type, the name, the parameters and the arguments to pass
// on. The last two stand in parentheses so that their commas do not split them into more macro
// arguments; a function without parameters has (void) and (), as avformat_alloc_context does.
// Arguments must keep the order of the parameters, and the compiler notices a swap only when the
// types differ: name and data of mpv_set_option_string are both const char *. A newly used
// function needs its own line here or the program does not link, except header inlines such as
// av_q2d.
WVN_FORWARD(g_mpv, int, mpv_initialize, (mpv_handle * ctx), (ctx))
WVN_FORWARD(g_mpv, void, mpv_terminate_destroy, (mpv_handle * ctx), (ctx))
WVN_FORWARD(g_mpv, const char *, mpv_error_string, (int error), (error))
WVN_FORWARD(g_mpv, void, mpv_free, (void *data), (data))
WVN_FORWARD(g_mpv, void, mpv_free_node_contents, (mpv_node * node), (node))
WVN_FORWARD(g_mpv, int, mpv_set_option_string, (mpv_handle * ctx, const char *name, const char *data),
            (ctx, name, data))
WVN_FORWARD(g_mpv, int, mpv_command_async, (mpv_handle * ctx, uint64_t reply, const char **args), (ctx, reply, args))
WVN_FORWARD(g_mpv, int, mpv_command_string, (mpv_handle * ctx, const char *args), (ctx, args))
WVN_FORWARD(g_mpv, int, mpv_get_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data),
            (ctx, name, format, data))
WVN_FORWARD(g_mpv, char *, mpv_get_property_string, (mpv_handle * ctx, const char *name), (ctx, name))
WVN_FORWARD(g_mpv, int, mpv_set_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data),
            (ctx, name, format, data))
WVN_FORWARD(g_mpv, int, mpv_set_property_string, (mpv_handle * ctx, const char *name, const char *data),
            (ctx, name, data))
WVN_FORWARD(g_mpv, int, mpv_set_property_async,
            (mpv_handle * ctx, uint64_t reply, const char *name, mpv_format format, void *data),
            (ctx, reply, name, format, data))
WVN_FORWARD(g_mpv, int, mpv_observe_property, (mpv_handle * ctx, uint64_t reply, const char *name, mpv_format format),
            (ctx, reply, name, format))
WVN_FORWARD(g_mpv, int, mpv_request_log_messages, (mpv_handle * ctx, const char *level), (ctx, level))
WVN_FORWARD(g_mpv, int, mpv_hook_add, (mpv_handle * ctx, uint64_t reply, const char *name, int priority),
            (ctx, reply, name, priority))
WVN_FORWARD(g_mpv, int, mpv_hook_continue, (mpv_handle * ctx, uint64_t id), (ctx, id))
WVN_FORWARD(g_mpv, void, mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void *d), void *d), (ctx, cb, d))
WVN_FORWARD(g_mpv, mpv_event *, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout))
WVN_FORWARD(g_mpv, int, mpv_render_context_create, (mpv_render_context * *res, mpv_handle *mpv, mpv_render_param *params),
            (res, mpv, params))
WVN_FORWARD(g_mpv, void, mpv_render_context_free, (mpv_render_context * ctx), (ctx))
WVN_FORWARD(g_mpv, int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param *params), (ctx, params))
WVN_FORWARD(g_mpv, uint64_t, mpv_render_context_update, (mpv_render_context * ctx), (ctx))
WVN_FORWARD(g_mpv, void, mpv_render_context_set_update_callback,
            (mpv_render_context * ctx, mpv_render_update_fn callback, void *callback_ctx), (ctx, callback, callback_ctx))

WVN_FORWARD(g_avformat, AVFormatContext *, avformat_alloc_context, (void), ())
WVN_FORWARD(g_avformat, int, avformat_open_input,
            (AVFormatContext * *ps, const char *url, const AVInputFormat *fmt, AVDictionary **options),
            (ps, url, fmt, options))
WVN_FORWARD(g_avformat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary **options), (ic, options))
WVN_FORWARD(g_avformat, void, avformat_close_input, (AVFormatContext * *s), (s))
WVN_FORWARD(g_avformat, const AVInputFormat *, av_find_input_format, (const char *short_name), (short_name))
WVN_FORWARD(g_avformat, AVRational, av_guess_sample_aspect_ratio,
            (AVFormatContext * format, AVStream *stream, AVFrame *frame), (format, stream, frame))
WVN_FORWARD(g_avformat, int64_t, avio_size, (AVIOContext * s), (s))
WVN_FORWARD(g_avformat, AVIOContext *, avio_alloc_context,
            (unsigned char *buffer, int buffer_size, int write_flag, void *opaque,
             int (*read_packet)(void *opaque, uint8_t *buf, int buf_size),
             int (*write_packet)(void *opaque, uint8_t *buf, int buf_size),
             int64_t (*seek)(void *opaque, int64_t offset, int whence)),
            (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
WVN_FORWARD(g_avformat, void, avio_context_free, (AVIOContext * *s), (s))

WVN_FORWARD(g_avcodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
WVN_FORWARD(g_avcodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
WVN_FORWARD(g_avcodec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters *par),
            (codec, par))
WVN_FORWARD(g_avcodec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec *codec, AVDictionary **options),
            (avctx, codec, options))
WVN_FORWARD(g_avcodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id))
WVN_FORWARD(g_avcodec, const AVCodecDescriptor *, avcodec_descriptor_get, (enum AVCodecID id), (id))
WVN_FORWARD(g_avcodec, const char *, avcodec_profile_name, (enum AVCodecID codec_id, int profile), (codec_id, profile))
WVN_FORWARD(g_avcodec, int, av_get_bits_per_sample, (enum AVCodecID codec_id), (codec_id))
WVN_FORWARD(g_avcodec, const char *, av_packet_side_data_name, (enum AVPacketSideDataType type), (type))

WVN_FORWARD(g_avutil, AVDictionaryEntry *, av_dict_get,
            (const AVDictionary *m, const char *key, const AVDictionaryEntry *prev, int flags), (m, key, prev, flags))
WVN_FORWARD(g_avutil, int, av_dict_set, (AVDictionary * *pm, const char *key, const char *value, int flags),
            (pm, key, value, flags))
WVN_FORWARD(g_avutil, void, av_dict_free, (AVDictionary * *m), (m))
WVN_FORWARD(g_avutil, void, av_log_set_level, (int level), (level))
WVN_FORWARD(g_avutil, void, av_free, (void *ptr), (ptr))
WVN_FORWARD(g_avutil, void *, av_malloc, (size_t size), (size))
WVN_FORWARD(g_avutil, void, av_freep, (void *ptr), (ptr))
WVN_FORWARD(g_avutil, int, av_opt_get, (void *obj, const char *name, int search_flags, uint8_t **out_val),
            (obj, name, search_flags, out_val))
WVN_FORWARD(g_avutil, const AVOption *, av_opt_next, (const void *obj, const AVOption *prev), (obj, prev))
WVN_FORWARD(g_avutil, int, av_utf8_decode,
            (int32_t * codep, const uint8_t **bufp, const uint8_t *buf_end, unsigned int flags),
            (codep, bufp, buf_end, flags))
WVN_FORWARD(g_avutil, int, av_reduce, (int *dst_num, int *dst_den, int64_t num, int64_t den, int64_t max),
            (dst_num, dst_den, num, den, max))
WVN_FORWARD(g_avutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
WVN_FORWARD(g_avutil, double, av_display_rotation_get, (const int32_t matrix[9]), (matrix))
WVN_FORWARD(g_avutil, const char *, av_stereo3d_type_name, (unsigned int type), (type))
WVN_FORWARD(g_avutil, const char *, av_spherical_projection_name, (enum AVSphericalProjection projection),
            (projection))
WVN_FORWARD(g_avutil, void, av_spherical_tile_bounds,
            (const AVSphericalMapping *map, size_t width, size_t height, size_t *left, size_t *top, size_t *right,
             size_t *bottom),
            (map, width, height, left, top, right, bottom))
WVN_FORWARD(g_avutil, const char *, av_get_pix_fmt_name, (enum AVPixelFormat pix_fmt), (pix_fmt))
WVN_FORWARD(g_avutil, const char *, av_color_range_name, (enum AVColorRange range), (range))
WVN_FORWARD(g_avutil, const char *, av_color_space_name, (enum AVColorSpace space), (space))
WVN_FORWARD(g_avutil, const char *, av_color_transfer_name, (enum AVColorTransferCharacteristic transfer), (transfer))
WVN_FORWARD(g_avutil, const char *, av_color_primaries_name, (enum AVColorPrimaries primaries), (primaries))
WVN_FORWARD(g_avutil, const char *, av_chroma_location_name, (enum AVChromaLocation location), (location))
WVN_FORWARD(g_avutil, const char *, av_get_media_type_string, (enum AVMediaType media_type), (media_type))
WVN_FORWARD(g_avutil, char *, av_fourcc_make_string, (char *buf, uint32_t fourcc), (buf, fourcc))
WVN_FORWARD(g_avutil, const char *, av_get_sample_fmt_name, (enum AVSampleFormat sample_fmt), (sample_fmt))
WVN_FORWARD(g_avutil, int, av_channel_layout_describe,
            (const AVChannelLayout *channel_layout, char *buf, size_t buf_size), (channel_layout, buf, buf_size))

