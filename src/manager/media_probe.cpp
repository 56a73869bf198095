#include "manager/media_probe.h"

#include "manager/ffmpeg_helper.h"
#include "quillon/util/json.h"

#include <QFile>
#include <QFuture>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/dovi_meta.h>
#include <libavutil/log.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Each step below mirrors what ffprobe 5.1 does for -show_streams, -show_chapters and
// -show_format with its JSON writer: the same fields in the same order, the fields
// that writer leaves out ("optional" ones) left out, numbers and texts as it prints
// them. A change here is checked by the test that runs both over the same files.

namespace {

struct FormatCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;

// print_int: a JSON number
void putInt(Json &o, const char *key, long long v)
{
    if (v >= 0)
        o[key] = static_cast<unsigned long long>(v);
    else
        o[key] = v;
}

void putStr(Json &o, const char *key, const std::string &v)
{
    o[key] = v;
}

std::string lld(long long v)
{
    return std::to_string(v);
}

// "%f", whatever the process's numeric locale
std::string fixed6(double d)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

std::string rational(AVRational q, char sep)
{
    return std::to_string(q.num) + sep + std::to_string(q.den);
}

// print_time: absent for no time stamp
void putTime(Json &o, const char *key, int64_t ts, AVRational tb)
{
    if (ts == AV_NOPTS_VALUE)
        return;
    putStr(o, key, fixed6(double(ts) * av_q2d(tb)));
}

// print_ts
void putTs(Json &o, const char *key, int64_t ts)
{
    if (ts != AV_NOPTS_VALUE)
        putInt(o, key, ts);
}

// The writer's string validation: every invalid UTF-8 sequence becomes U+FFFD.
std::string validated(const char *src)
{
    const size_t size = std::strlen(src);
    // what the decoder takes whole (strict UTF-8 but for the two non-characters it refuses)
    // comes out as it went in; only the rest is decoded a character at a time
    const std::string_view text(src, size);
    if (JsonHelper::isStrictUtf8(src, qsizetype(size)) && text.find("\xEF\xBF\xBE") == std::string_view::npos
        && text.find("\xEF\xBF\xBF") == std::string_view::npos)
        return std::string(text);
    std::string out;
    const auto *p = reinterpret_cast<const uint8_t *>(src);
    const uint8_t *end = p + size;
    out.reserve(size_t(end - p));
    while (*p) {
        const uint8_t *p0 = p;
        int32_t code = 0;
        if (av_utf8_decode(&code, &p, end, 0) < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(reinterpret_cast<const char *>(p0), size_t(p - p0));
    }
    return out;
}

// show_tags: no dictionary, no object
void putTags(Json &o, const AVDictionary *tags)
{
    if (!tags)
        return;
    Json t = Json::object();
    const AVDictionaryEntry *e = nullptr;
    while ((e = av_dict_get(tags, "", e, AV_DICT_IGNORE_SUFFIX)))
        t[validated(e->key)] = validated(e->value);
    o["tags"] = std::move(t);
}

uint32_t rl32(const uint8_t *d)
{
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

int32_t rn32(const uint8_t *d)
{
    int32_t v;
    std::memcpy(&v, d, sizeof v);
    return v;
}

// writer_print_integers for a display matrix: 9 values, 3 a line
std::string displayMatrix(const uint8_t *data)
{
    std::string out = "\n";
    char buf[32];
    for (int line = 0; line < 3; ++line) {
        std::snprintf(buf, sizeof buf, "%08x: ", line);
        out += buf;
        for (int i = 0; i < 3; ++i) {
            std::snprintf(buf, sizeof buf, " %11d", rn32(data + 4 * (line * 3 + i)));
            out += buf;
        }
        out += '\n';
    }
    return out;
}

Json sideDataList(const AVCodecParameters *par, const AVPacketSideData *sideData, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const AVPacketSideData *sd = &sideData[i];
        Json o = Json::object();
        const char *name = av_packet_side_data_name(sd->type);
        putStr(o, "side_data_type", name ? name : "unknown");
        if (sd->type == AV_PKT_DATA_DISPLAYMATRIX && sd->size >= 9 * 4) {
            putStr(o, "displaymatrix", displayMatrix(sd->data));
            putInt(o, "rotation", static_cast<long long>(av_display_rotation_get(reinterpret_cast<const int32_t *>(sd->data))));
        } else if (sd->type == AV_PKT_DATA_STEREO3D) {
            const auto *stereo = reinterpret_cast<const AVStereo3D *>(sd->data);
            putStr(o, "type", av_stereo3d_type_name(stereo->type));
            putInt(o, "inverted", !!(stereo->flags & AV_STEREO3D_FLAG_INVERT));
        } else if (sd->type == AV_PKT_DATA_SPHERICAL) {
            const auto *sph = reinterpret_cast<const AVSphericalMapping *>(sd->data);
            putStr(o, "projection", av_spherical_projection_name(sph->projection));
            if (sph->projection == AV_SPHERICAL_CUBEMAP) {
                putInt(o, "padding", sph->padding);
            } else if (sph->projection == AV_SPHERICAL_EQUIRECTANGULAR_TILE) {
                size_t l, t, r, b;
                av_spherical_tile_bounds(sph, size_t(par->width), size_t(par->height), &l, &t, &r, &b);
                putInt(o, "bound_left", static_cast<long long>(l));
                putInt(o, "bound_top", static_cast<long long>(t));
                putInt(o, "bound_right", static_cast<long long>(r));
                putInt(o, "bound_bottom", static_cast<long long>(b));
            }
            putInt(o, "yaw", static_cast<long long>(double(sph->yaw) / (1 << 16)));
            putInt(o, "pitch", static_cast<long long>(double(sph->pitch) / (1 << 16)));
            putInt(o, "roll", static_cast<long long>(double(sph->roll) / (1 << 16)));
        } else if (sd->type == AV_PKT_DATA_SKIP_SAMPLES && sd->size == 10) {
            putInt(o, "skip_samples", rl32(sd->data));
            putInt(o, "discard_padding", rl32(sd->data + 4));
            putInt(o, "skip_reason", sd->data[8]);
            putInt(o, "discard_reason", sd->data[9]);
        } else if (sd->type == AV_PKT_DATA_MASTERING_DISPLAY_METADATA) {
            const auto *m = reinterpret_cast<const AVMasteringDisplayMetadata *>(sd->data);
            if (m->has_primaries) {
                putStr(o, "red_x", rational(m->display_primaries[0][0], '/'));
                putStr(o, "red_y", rational(m->display_primaries[0][1], '/'));
                putStr(o, "green_x", rational(m->display_primaries[1][0], '/'));
                putStr(o, "green_y", rational(m->display_primaries[1][1], '/'));
                putStr(o, "blue_x", rational(m->display_primaries[2][0], '/'));
                putStr(o, "blue_y", rational(m->display_primaries[2][1], '/'));
                putStr(o, "white_point_x", rational(m->white_point[0], '/'));
                putStr(o, "white_point_y", rational(m->white_point[1], '/'));
            }
            if (m->has_luminance) {
                putStr(o, "min_luminance", rational(m->min_luminance, '/'));
                putStr(o, "max_luminance", rational(m->max_luminance, '/'));
            }
        } else if (sd->type == AV_PKT_DATA_CONTENT_LIGHT_LEVEL) {
            const auto *m = reinterpret_cast<const AVContentLightMetadata *>(sd->data);
            putInt(o, "max_content", m->MaxCLL);
            putInt(o, "max_average", m->MaxFALL);
        } else if (sd->type == AV_PKT_DATA_DOVI_CONF) {
            const auto *d = reinterpret_cast<const AVDOVIDecoderConfigurationRecord *>(sd->data);
            putInt(o, "dv_version_major", d->dv_version_major);
            putInt(o, "dv_version_minor", d->dv_version_minor);
            putInt(o, "dv_profile", d->dv_profile);
            putInt(o, "dv_level", d->dv_level);
            putInt(o, "rpu_present_flag", d->rpu_present_flag);
            putInt(o, "el_present_flag", d->el_present_flag);
            putInt(o, "bl_present_flag", d->bl_present_flag);
            putInt(o, "dv_bl_signal_compatibility_id", d->dv_bl_signal_compatibility_id);
        } else if (sd->type == AV_PKT_DATA_AUDIO_SERVICE_TYPE) {
            putInt(o, "service_type", *reinterpret_cast<const enum AVAudioServiceType *>(sd->data));
        } else if (sd->type == AV_PKT_DATA_MPEGTS_STREAM_ID) {
            putInt(o, "id", *sd->data);
        } else if (sd->type == AV_PKT_DATA_CPB_PROPERTIES) {
            const auto *p = reinterpret_cast<const AVCPBProperties *>(sd->data);
            putInt(o, "max_bitrate", static_cast<long long>(p->max_bitrate));
            putInt(o, "min_bitrate", static_cast<long long>(p->min_bitrate));
            putInt(o, "avg_bitrate", static_cast<long long>(p->avg_bitrate));
            putInt(o, "buffer_size", static_cast<long long>(p->buffer_size));
            putInt(o, "vbv_delay", static_cast<long long>(p->vbv_delay));
        } else if (sd->type == AV_PKT_DATA_AFD && sd->size > 0) {
            putInt(o, "active_format", *sd->data);
        }
        list.push_back(std::move(o));
    }
    return list;
}

void putNamed(Json &o, const char *key, const char *name, bool unspecified)
{
    if (name && !unspecified)
        putStr(o, key, name);
}

void videoFields(Json &o, AVFormatContext *fc, AVStream *st, const AVCodecContext *dec)
{
    const AVCodecParameters *par = st->codecpar;
    putInt(o, "width", par->width);
    putInt(o, "height", par->height);
    if (dec) {
        putInt(o, "coded_width", dec->coded_width);
        putInt(o, "coded_height", dec->coded_height);
        putInt(o, "closed_captions", !!(dec->properties & FF_CODEC_PROPERTY_CLOSED_CAPTIONS));
        putInt(o, "film_grain", !!(dec->properties & FF_CODEC_PROPERTY_FILM_GRAIN));
    }
    putInt(o, "has_b_frames", par->video_delay);
    const AVRational sar = av_guess_sample_aspect_ratio(fc, st, nullptr);
    if (sar.num) {
        putStr(o, "sample_aspect_ratio", rational(sar, ':'));
        AVRational dar;
        av_reduce(&dar.num, &dar.den, int64_t(par->width) * sar.num, int64_t(par->height) * sar.den, 1024 * 1024);
        putStr(o, "display_aspect_ratio", rational(dar, ':'));
    }
    if (const char *s = av_get_pix_fmt_name(AVPixelFormat(par->format)))
        putStr(o, "pix_fmt", s);
    putInt(o, "level", par->level);
    putNamed(o, "color_range", av_color_range_name(par->color_range), par->color_range == AVCOL_RANGE_UNSPECIFIED);
    putNamed(o, "color_space", av_color_space_name(par->color_space), par->color_space == AVCOL_SPC_UNSPECIFIED);
    putNamed(o, "color_transfer", av_color_transfer_name(par->color_trc), par->color_trc == AVCOL_TRC_UNSPECIFIED);
    putNamed(o, "color_primaries", av_color_primaries_name(par->color_primaries),
                   par->color_primaries == AVCOL_PRI_UNSPECIFIED);
    putNamed(o, "chroma_location", av_chroma_location_name(par->chroma_location),
                   par->chroma_location == AVCHROMA_LOC_UNSPECIFIED);
    switch (par->field_order) {
    case AV_FIELD_PROGRESSIVE: putStr(o, "field_order", "progressive"); break;
    case AV_FIELD_TT: putStr(o, "field_order", "tt"); break;
    case AV_FIELD_BB: putStr(o, "field_order", "bb"); break;
    case AV_FIELD_TB: putStr(o, "field_order", "tb"); break;
    case AV_FIELD_BT: putStr(o, "field_order", "bt"); break;
    default: break;
    }
    if (dec)
        putInt(o, "refs", dec->refs);
}

Json streamJson(AVFormatContext *fc, AVStream *st, const AVCodecContext *dec)
{
    const AVCodecParameters *par = st->codecpar;
    Json o = Json::object();
    putInt(o, "index", st->index);
    if (const AVCodecDescriptor *cd = avcodec_descriptor_get(par->codec_id)) {
        putStr(o, "codec_name", cd->name);
        putStr(o, "codec_long_name", cd->long_name ? cd->long_name : "unknown");
    }
    if (const char *profile = avcodec_profile_name(par->codec_id, par->profile))
        putStr(o, "profile", profile);
    else if (par->profile != FF_PROFILE_UNKNOWN)
        putStr(o, "profile", std::to_string(par->profile));
    if (const char *type = av_get_media_type_string(par->codec_type))
        putStr(o, "codec_type", type);

    char fourcc[AV_FOURCC_MAX_STRING_SIZE] = {0};
    putStr(o, "codec_tag_string", av_fourcc_make_string(fourcc, par->codec_tag));
    char tag[16];
    std::snprintf(tag, sizeof tag, "0x%04x", par->codec_tag);
    putStr(o, "codec_tag", tag);

    switch (par->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        videoFields(o, fc, st, dec);
        break;
    case AVMEDIA_TYPE_AUDIO: {
        if (const char *s = av_get_sample_fmt_name(AVSampleFormat(par->format)))
            putStr(o, "sample_fmt", s);
        putStr(o, "sample_rate", lld(par->sample_rate));
        putInt(o, "channels", par->ch_layout.nb_channels);
        if (par->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
            char layout[128] = {0};
            av_channel_layout_describe(&par->ch_layout, layout, sizeof layout);
            putStr(o, "channel_layout", layout);
        }
        putInt(o, "bits_per_sample", av_get_bits_per_sample(par->codec_id));
        break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
        if (par->width)
            putInt(o, "width", par->width);
        if (par->height)
            putInt(o, "height", par->height);
        break;
    default:
        break;
    }

    if (dec && dec->codec->priv_class && dec->priv_data) {
        const AVOption *opt = nullptr;
        while ((opt = av_opt_next(dec->priv_data, opt))) {
            if (!(opt->flags & AV_OPT_FLAG_EXPORT))
                continue;
            uint8_t *str = nullptr;
            if (av_opt_get(dec->priv_data, opt->name, 0, &str) >= 0) {
                putStr(o, opt->name, reinterpret_cast<const char *>(str));
                av_free(str);
            }
        }
    }

    if (fc->iformat->flags & AVFMT_SHOW_IDS) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%x", st->id);
        putStr(o, "id", id);
    }
    putStr(o, "r_frame_rate", rational(st->r_frame_rate, '/'));
    putStr(o, "avg_frame_rate", rational(st->avg_frame_rate, '/'));
    putStr(o, "time_base", rational(st->time_base, '/'));
    putTs(o, "start_pts", st->start_time);
    putTime(o, "start_time", st->start_time, st->time_base);
    putTs(o, "duration_ts", st->duration);
    putTime(o, "duration", st->duration, st->time_base);
    if (par->bit_rate > 0)
        putStr(o, "bit_rate", lld(par->bit_rate));
    if (dec && dec->rc_max_rate > 0)
        putStr(o, "max_bit_rate", lld(dec->rc_max_rate));
    if (dec && dec->bits_per_raw_sample > 0)
        putStr(o, "bits_per_raw_sample", std::to_string(dec->bits_per_raw_sample));
    if (st->nb_frames)
        putStr(o, "nb_frames", lld(st->nb_frames));
    if (par->extradata_size > 0)
        putInt(o, "extradata_size", par->extradata_size);

    struct Flag {
        int bit;
        const char *name;
    };
    static constexpr Flag flags[] = {
        {AV_DISPOSITION_DEFAULT, "default"}, {AV_DISPOSITION_DUB, "dub"}, {AV_DISPOSITION_ORIGINAL, "original"},
        {AV_DISPOSITION_COMMENT, "comment"}, {AV_DISPOSITION_LYRICS, "lyrics"}, {AV_DISPOSITION_KARAOKE, "karaoke"},
        {AV_DISPOSITION_FORCED, "forced"}, {AV_DISPOSITION_HEARING_IMPAIRED, "hearing_impaired"},
        {AV_DISPOSITION_VISUAL_IMPAIRED, "visual_impaired"}, {AV_DISPOSITION_CLEAN_EFFECTS, "clean_effects"},
        {AV_DISPOSITION_ATTACHED_PIC, "attached_pic"}, {AV_DISPOSITION_TIMED_THUMBNAILS, "timed_thumbnails"},
        {AV_DISPOSITION_CAPTIONS, "captions"}, {AV_DISPOSITION_DESCRIPTIONS, "descriptions"},
        {AV_DISPOSITION_METADATA, "metadata"}, {AV_DISPOSITION_DEPENDENT, "dependent"},
        {AV_DISPOSITION_STILL_IMAGE, "still_image"},
    };
    Json disposition = Json::object();
    for (const Flag &f : flags)
        putInt(disposition, f.name, !!(st->disposition & f.bit));
    o["disposition"] = std::move(disposition);

    putTags(o, st->metadata);
    if (st->nb_side_data)
        o["side_data_list"] = sideDataList(par, st->side_data, st->nb_side_data);
    return o;
}

Json chapterJson(const AVChapter *ch)
{
    Json o = Json::object();
    putInt(o, "id", ch->id);
    putStr(o, "time_base", rational(ch->time_base, '/'));
    putInt(o, "start", ch->start);
    putTime(o, "start_time", ch->start, ch->time_base);
    putInt(o, "end", ch->end);
    putTime(o, "end_time", ch->end, ch->time_base);
    putTags(o, ch->metadata);
    return o;
}

Json formatJson(AVFormatContext *fc)
{
    Json o = Json::object();
    const int64_t size = fc->pb ? avio_size(fc->pb) : -1;
    putStr(o, "filename", validated(fc->url));
    putInt(o, "nb_streams", fc->nb_streams);
    putInt(o, "nb_programs", fc->nb_programs);
    putStr(o, "format_name", fc->iformat->name);
    if (fc->iformat->long_name)
        putStr(o, "format_long_name", fc->iformat->long_name);
    putTime(o, "start_time", fc->start_time, AV_TIME_BASE_Q);
    putTime(o, "duration", fc->duration, AV_TIME_BASE_Q);
    if (size >= 0)
        putStr(o, "size", lld(size));
    if (fc->bit_rate > 0)
        putStr(o, "bit_rate", lld(fc->bit_rate));
    putInt(o, "probe_score", fc->probe_score);
    putTags(o, fc->metadata);
    return o;
}

// What a song record reads of formatJson() and the streams, made as they make it.
Json songTagsJson(AVFormatContext *fc)
{
    Json root = Json::object();
    Json streams = Json::array();
    for (unsigned i = 0; i < fc->nb_streams; ++i) {
        const AVStream *st = fc->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        Json o = Json::object();
        putStr(o, "codec_type", av_get_media_type_string(AVMEDIA_TYPE_AUDIO));
        putTags(o, st->metadata);
        streams.push_back(std::move(o));
        break;
    }
    root["streams"] = std::move(streams);
    Json format = Json::object();
    putTime(format, "duration", fc->duration, AV_TIME_BASE_Q);
    putTags(format, fc->metadata);
    root["format"] = std::move(format);
    return root;
}

} // namespace

namespace {

// The longest stream as the container's header gives it, or none when a stream that
// plays has no length there (a CBR mp3 without its Xing frame, a raw stream).
std::optional<int64_t> headerDuration(const AVFormatContext *fc)
{
    std::optional<int64_t> longest;
    for (unsigned i = 0; i < fc->nb_streams; ++i) {
        const AVStream *st = fc->streams[i];
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || st->codecpar->codec_id == AV_CODEC_ID_NONE
            || st->duration == AV_NOPTS_VALUE || st->duration <= 0)
            return std::nullopt;
        const int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        // a hostile header cannot overflow the sum; the full probe judges such a file
        constexpr int64_t kFar = INT64_MAX / 4;
        if (st->duration > kFar || start > kFar || start < -kFar)
            return std::nullopt;
        const int64_t end = av_rescale_q(start + st->duration, st->time_base, AV_TIME_BASE_Q);
        if (end <= 0)
            return std::nullopt;
        longest = qMax(longest.value_or(0), end);
    }
    return longest;
}

} // namespace

namespace {

std::atomic<qint64> g_readLimit{WvnMediaProbe_c::defaultReadLimit};

// The file protocol's buffer: demuxers read as they did through it. A smaller one makes
// the mp3 reader's search for a frame read a short file that is no mp3 again and again.
constexpr int kReadBuffer = 32 << 10;
constexpr int kFirstRead = 4 << 10;

// The file read through the caller's descriptor, at its own position (pread), so that
// libavformat neither opens nor stat's it again. What one probe may read is bounded:
// readers that look for a frame read on through what is no media (gigabytes of zeros
// named .mp3 take minutes); past the limit the reading is broken off and the probe
// gives up.
struct FileReader {
    int fd = -1;
    qint64 size = 0;
    qint64 pos = 0;
    qint64 read = 0;
    qint64 furthest = 0; // the end of what was read
    qint64 limit = 0;
    int ask = kFirstRead; // what the next read asks for at most
    bool spent = false;

    static int readPacket(void *opaque, uint8_t *buf, int bytes)
    {
        auto *r = static_cast<FileReader *>(opaque);
        if (r->read > r->limit)
            r->spent = true;
        if (r->spent)
            return AVERROR_EXIT;
        // a song's header is mostly a few KiB: reads start small and double, so the
        // buffer's whole 32 KiB is copied only for what reads on
        bytes = qMin(bytes, r->ask);
        r->ask = qMin(r->ask * 2, kReadBuffer);
        ssize_t n;
        do
            n = ::pread(r->fd, buf, size_t(bytes), off_t(r->pos));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return AVERROR(errno);
        if (n == 0)
            return AVERROR_EOF;
        r->pos += n;
        r->read += n;
        r->furthest = qMax(r->furthest, r->pos);
        return int(n);
    }

    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *r = static_cast<FileReader *>(opaque);
        qint64 to;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return r->size;
        case SEEK_SET: to = offset; break;
        case SEEK_CUR: to = r->pos + offset; break;
        case SEEK_END: to = r->size + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (to < 0)
            return AVERROR(EINVAL);
        r->pos = to;
        return to;
    }

    // for readers that loop without reading
    static int interrupted(void *opaque)
    {
        auto *r = static_cast<FileReader *>(opaque);
        if (r->read > r->limit)
            r->spent = true;
        return r->spent ? 1 : 0;
    }
};

// One read buffer per worker, kept from file to file: a 32 KiB block allocated and freed
// for every file made malloc sweep its free lists each time.
struct ReadBuffer {
    unsigned char *kept = nullptr;
    ~ReadBuffer() { av_free(kept); }
    unsigned char *take()
    {
        return kept ? std::exchange(kept, nullptr) : static_cast<unsigned char *>(av_malloc(kReadBuffer));
    }
    void giveBack(unsigned char *buffer)
    {
        av_free(kept);
        kept = buffer;
    }
};
thread_local ReadBuffer t_readBuffer;

struct IoCloser {
    void operator()(AVIOContext *pb) const
    {
        // avio may have replaced the one it was given (by a larger one): that one goes
        if (pb->buffer_size == kReadBuffer)
            t_readBuffer.giveBack(std::exchange(pb->buffer, nullptr));
        else
            av_freep(&pb->buffer);
        avio_context_free(&pb);
    }
};
using IoPtr = std::unique_ptr<AVIOContext, IoCloser>;

} // namespace

void WvnMediaProbe_c::setReadLimit(qint64 bytes)
{
    g_readLimit = bytes;
}

qint64 WvnMediaProbe_c::readLimit()
{
    return g_readLimit;
}

std::optional<Json> WvnMediaProbe_c::probe(const QString &path, QString *gaveUp)
{
    return probe(path, Depth::Full, Shape::Whole, gaveUp);
}

std::optional<Json> WvnMediaProbe_c::probeForSong(const QString &path, QString *gaveUp)
{
    return probe(path, Depth::Header, Shape::Whole, gaveUp);
}

std::optional<Json> WvnMediaProbe_c::probeSongTags(const QString &path, QString *gaveUp)
{
    return probe(path, Depth::Header, Shape::SongTags, gaveUp);
}

namespace {

// The demuxer a song file's extension names. Probing runs every demuxer over the
// file's first bytes, which costs more than reading a song's header.
const AVInputFormat *demuxerOfExtension(const QString &path)
{
    static const std::pair<QLatin1StringView, const char *> table[] = {
        {QLatin1StringView("mp3"), "mp3"},  {QLatin1StringView("flac"), "flac"}, {QLatin1StringView("ogg"), "ogg"},
        {QLatin1StringView("oga"), "ogg"},  {QLatin1StringView("opus"), "ogg"},  {QLatin1StringView("m4a"), "mov"},
        {QLatin1StringView("mp4"), "mov"},  {QLatin1StringView("wav"), "wav"},   {QLatin1StringView("ape"), "ape"},
        {QLatin1StringView("wma"), "asf"},  {QLatin1StringView("aif"), "aiff"},  {QLatin1StringView("aiff"), "aiff"},
    };
    // found by name once: the look-up matches the name against every demuxer there is
    static const auto demuxers = [] {
        std::array<const AVInputFormat *, std::size(table)> out{};
        for (size_t i = 0; i < std::size(table); ++i)
            out[i] = av_find_input_format(table[i].second);
        return out;
    }();
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || path.size() - dot > 6)
        return nullptr;
    const QStringView ext = QStringView(path).mid(dot + 1);
    for (size_t i = 0; i < std::size(table); ++i)
        if (ext.compare(table[i].first, Qt::CaseInsensitive) == 0)
            return demuxers[i];
    return nullptr;
}

} // namespace

std::optional<Json> WvnMediaProbe_c::probeSongTags(int fd, qint64 size, const QString &path, QString *gaveUp)
{
    return probeOpened(fd, size, path, Depth::Header, Shape::SongTags, gaveUp);
}

std::optional<Json> WvnMediaProbe_c::probe(const QString &path, Depth depth, Shape shape, QString *gaveUp)
{
    if (path.isEmpty())
        return std::nullopt;
    // a pipe or a device would hold the worker for ever; a missing file gives none
    const QByteArray local = QFile::encodeName(path);
    struct stat st;
    if (::stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    return probeOpened(fd, qint64(st.st_size), path, depth, shape, gaveUp);
}

std::optional<Json> WvnMediaProbe_c::probeOpened(int fd, qint64 size, const QString &path, Depth depth, Shape shape,
                                                 QString *gaveUp)
{
    const QByteArray url = QFile::encodeName(FFMpegHelper::toolInput(path));
    if (depth == Depth::Header) {
        if (const AVInputFormat *named = demuxerOfExtension(path)) {
            QString spent;
            if (auto json = open(fd, size, url, depth, shape, named, &spent))
                return json;
            if (!spent.isEmpty()) { // no second read of what holds no media
                if (gaveUp)
                    *gaveUp = spent;
                return std::nullopt;
            }
        }
        // not what its name says, or a header without every length: probed as the tool would
    }
    return open(fd, size, url, depth, shape, nullptr, gaveUp);
}

std::optional<Json> WvnMediaProbe_c::open(int fd, qint64 size, const QByteArray &url, Depth depth, Shape shape,
                                          const AVInputFormat *named, QString *gaveUp)
{
    // as the tool runs for a probe (-v quiet): what libav would print about a broken
    // file goes nowhere, the probe's answer tells it
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    Q_UNUSED(quiet);
    FileReader reader{.fd = fd, .size = size, .limit = g_readLimit};
    const auto spent = [&reader, gaveUp, named]() -> std::optional<Json> {
        // the mp3 reader looking for a frame in what is no mp3 reads the same bytes over
        // and over: the file may still be of another kind than its name says
        const bool rereadOnly = named && reader.furthest <= reader.limit;
        if (reader.spent && gaveUp && !rereadOnly)
            *gaveUp = QStringLiteral("no media found in the first %1 bytes").arg(reader.limit);
        return std::nullopt;
    };
    unsigned char *buffer = t_readBuffer.take();
    if (!buffer)
        return std::nullopt;
    // the format context goes first: it reads through this until it is closed
    IoPtr io(avio_alloc_context(buffer, kReadBuffer, 0, &reader, &FileReader::readPacket, nullptr, &FileReader::seek));
    if (!io) {
        t_readBuffer.giveBack(buffer);
        return std::nullopt;
    }
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return std::nullopt;
    raw->pb = io.get();
    raw->interrupt_callback = AVIOInterruptCB{&FileReader::interrupted, &reader};
    // the tool's one option serves the MPEG-TS reader only; the readers a song's
    // extension names go without it (setting it looks through every option there is)
    AVDictionary *options = nullptr;
    if (!named)
        av_dict_set(&options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
    const int opened = avformat_open_input(&raw, url.constData(), named, options ? &options : nullptr);
    av_dict_free(&options);
    if (opened < 0)
        return spent(); // the context is freed on failure
    FormatPtr fc(raw);
    if (reader.spent)
        return spent();
    if (depth == Depth::Header) {
        // opening decoders is most of a probe's cost (their tables are zeroed for each
        // file); a header with the tags and every length is all a song record needs
        if (const auto duration = headerDuration(fc.get())) {
            fc->duration = *duration;
            if (shape == Shape::SongTags)
                return songTagsJson(fc.get());
            Json root = Json::object();
            Json streams = Json::array();
            for (unsigned i = 0; i < fc->nb_streams; ++i)
                streams.push_back(streamJson(fc.get(), fc->streams[i], nullptr));
            root["streams"] = std::move(streams);
            root["chapters"] = Json::array();
            root["format"] = formatJson(fc.get());
            return root;
        }
        if (named)
            return std::nullopt;
    }
    if (avformat_find_stream_info(fc.get(), nullptr) < 0 || reader.spent)
        return spent();

    // every stream gets its decoder opened, as some fields come from the open decoder
    std::vector<CodecPtr> decoders(fc->nb_streams);
    for (unsigned i = 0; i < fc->nb_streams; ++i) {
        AVStream *st = fc->streams[i];
        if (st->codecpar->codec_id == AV_CODEC_ID_PROBE)
            continue;
        const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec)
            continue;
        CodecPtr dec(avcodec_alloc_context3(codec));
        if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0)
            return std::nullopt;
        dec->pkt_timebase = st->time_base;
        if (avcodec_open2(dec.get(), codec, nullptr) < 0)
            return std::nullopt; // where the tool gives up
        decoders[i] = std::move(dec);
    }
    if (shape == Shape::SongTags)
        return songTagsJson(fc.get());

    Json root = Json::object();
    Json streams = Json::array();
    for (unsigned i = 0; i < fc->nb_streams; ++i)
        streams.push_back(streamJson(fc.get(), fc->streams[i], decoders[i].get()));
    root["streams"] = std::move(streams);
    Json chapters = Json::array();
    for (unsigned i = 0; i < fc->nb_chapters; ++i)
        chapters.push_back(chapterJson(fc->chapters[i]));
    root["chapters"] = std::move(chapters);
    root["format"] = formatJson(fc.get());
    return root;
}

namespace {

// Whether a thread's nice value may be lowered back here: with the right to change any
// (root), or within the process's nice limit (RLIMIT_NICE allows 20 - limit at best).
bool mayRestoreNice(int to)
{
    static const bool root = ::geteuid() == 0;
    if (root)
        return true;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return false;
    return limit.rlim_cur == RLIM_INFINITY || rlim_t(20 - to) <= limit.rlim_cur;
}

} // namespace

WvnMediaProbe_c::BackgroundWork::BackgroundWork()
{
    // Linux keeps a nice value per thread; raising it needs no rights, lowering it back
    // may: where it could not be given back, the work runs as it is, or the covers and
    // lyrics that this worker runs later would run low for the rest of its life
    static constexpr int kBackgroundNice = 10;
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, ::gettid());
    if (errno != 0 || now >= kBackgroundNice || !mayRestoreNice(now))
        return;
    if (::setpriority(PRIO_PROCESS, ::gettid(), kBackgroundNice) == 0)
        m_before = now;
}

WvnMediaProbe_c::BackgroundWork::~BackgroundWork()
{
    if (m_before)
        ::setpriority(PRIO_PROCESS, ::gettid(), *m_before);
}

QThreadPool &WvnMediaProbe_c::pool()
{
    static QThreadPool *p = [] {
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(qBound(2, QThread::idealThreadCount(), 8));
        return pool;
    }();
    return *p;
}

QCoro::Task<std::optional<Json>> WvnMediaProbe_c::probeAsync(QString path)
{
    auto work = QtConcurrent::run(&pool(), [path] { return probe(path); });
    co_return co_await work;
}

QCoro::Task<QList<std::optional<Json>>> WvnMediaProbe_c::probeMany(QStringList paths)
{
    QFuture<std::optional<Json>> work
        = QtConcurrent::mapped(&pool(), paths, [](const QString &path) { return probe(path); });
    QFuture<void> done(work);
    co_await done;
    co_return work.results();
}
