/* The first-position reference as a plain program: one warm libmpv handle, no
 * event loop of ours. Each line "go" on stdin is one request (unpause, loadfile,
 * wait for time-pos above zero); it answers with the nanoseconds taken, or -1.
 * Usage: libmpv_first_position FILE null|default */
#include <mpv/client.h>

#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static long long nowNs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long long playOnce(mpv_handle *mpv, const char *file)
{
    /* what the last request left queued is not this one's answer */
    while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) { }
    const long long start = nowNs();
    mpv_set_property_string(mpv, "pause", "no");
    const char *load[] = {"loadfile", file, "replace", NULL};
    mpv_command_async(mpv, 0, load);
    long long took = -1;
    int started = 0; /* positions before the new file starts are the old file's */
    while (nowNs() - start < 10000000000LL) {
        mpv_event *e = mpv_wait_event(mpv, 1);
        if (e->event_id == MPV_EVENT_START_FILE)
            started = 1;
        if (!started || e->event_id != MPV_EVENT_PROPERTY_CHANGE)
            continue;
        const mpv_event_property *p = e->data;
        if (p->format == MPV_FORMAT_DOUBLE && *(double *)p->data > 0) {
            took = nowNs() - start;
            break;
        }
    }
    /* left as the player's stop leaves its engine: the song loaded and paused */
    mpv_set_property_string(mpv, "pause", "yes");
    return took;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = mpv_create();
    if (!mpv)
        return 1;
    mpv_set_option_string(mpv, "vid", "no");
    mpv_set_option_string(mpv, "ytdl", "no");
    if (strcmp(argv[2], "null") == 0)
        mpv_set_option_string(mpv, "ao", "null");
    else
        mpv_set_option_string(mpv, "audio-fallback-to-null", "yes");
    mpv_set_option_string(mpv, "idle", "yes");
    mpv_set_option_string(mpv, "keep-open", "yes");
    if (mpv_initialize(mpv) < 0)
        return 1;
    mpv_observe_property(mpv, 1, "time-pos", MPV_FORMAT_DOUBLE);
    /* warm, as the player is: the first request untimed */
    printf("ready %lld\n", playOnce(mpv, argv[1]));
    fflush(stdout);
    char line[16];
    while (fgets(line, sizeof line, stdin)) {
        printf("%lld\n", playOnce(mpv, argv[1]));
        fflush(stdout);
    }
    mpv_terminate_destroy(mpv);
    return 0;
}
