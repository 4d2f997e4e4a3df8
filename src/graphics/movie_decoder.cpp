/*
 * Reads one movie file through FFmpeg as a pull pipeline on the caller's thread. advance_to asks
 * for pictures, decode_picture reads packets until the video decoder yields one, and sound packets
 * met on the way are decoded and pushed to a queue shared with the mixer. Sound therefore gets
 * only as far as the pictures have pulled the file. One decoded picture waits for its time while
 * the latest due one is kept unconverted, so it can be scaled again when the output size changes.
 * seek resets all of this.
 */
#include "graphics/movie_decoder.h"

#include "graphics/ffmpeg_library.h"
#include "storage/host_files.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tovrel {
namespace {

constexpr int kIoBufferSize = 64 * 1024;
constexpr int32_t kMaxSide = 4096;

int read_packet(void* opaque, uint8_t* buf, int size) {
    // A short read is passed on as it is; only zero bytes count as the end, because FFmpeg does
    // not take 0 as an end mark.
    size_t n = std::fread(buf, 1, size_t(size), static_cast<std::FILE*>(opaque));
    return n == 0 ? AVERROR_EOF : int(n);
}

int64_t seek_file(void* opaque, int64_t offset, int whence) {
    auto* f = static_cast<std::FILE*>(opaque);
    // FFmpeg asks for the file's length this way, and the read position must not move.
    // AVSEEK_FORCE is masked off below because fseeko knows only the plain whence values.
    if (whence == AVSEEK_SIZE) {
        return int64_t(open_file_length(f));
    }
    if (fseeko(f, offset, whence & ~AVSEEK_FORCE) != 0) {
        return -1;
    }
    return ftello(f);
}

// Playlists and references may not open anything else.
int refuse_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

std::string av_message(const FfmpegLibrary& av, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

struct MovieDecoder::State {
    explicit State(const FfmpegLibrary& library) : av(library) {}

    // Borrowed, not owned: the table of FFmpeg functions must outlive the decoder, since the
    // destructor still calls through it.
    const FfmpegLibrary& av;
    FileHandle file;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int video_stream = -1, audio_stream = -1;
    AVPacket* packet = nullptr;
    AVFrame* pending = nullptr; // decoded, not yet due
    bool has_pending = false;
    AVFrame* due = nullptr; // the latest due picture, not yet converted
    bool has_due = false;
    AVFrame* sound_frame = nullptr;
    bool demux_ended = false, video_ended = false;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    std::vector<int16_t> resampled;
    int32_t out_width = 0, out_height = 0;
    std::vector<uint8_t> picture;
    // Shared, so the mixer may go on holding the queue after the decoder is gone.
    std::shared_ptr<PcmQueue> sound = std::make_shared<PcmQueue>();
    int64_t skip_before_ms = -1; // after a seek: pictures and sound before this go

    // Also runs for a half-built State when open returns early, so any of these pointers may be
    // null. The format is closed before io because it reads through it, and with custom I/O
    // closing it leaves io to be freed here. The buffer is freed through io, since FFmpeg may have
    // replaced the one it was given. The file closes last, as a member.
    ~State() {
        av.sws_freeContext(scaler);
        av.swr_free(&resampler);
        av.av_frame_free(&pending);
        av.av_frame_free(&due);
        av.av_frame_free(&sound_frame);
        av.av_packet_free(&packet);
        av.avcodec_free_context(&video);
        av.avcodec_free_context(&audio);
        av.avformat_close_input(&format);
        if (io) {
            av.av_freep(&io->buffer);
            av.avio_context_free(&io);
        }
    }

    // Time counts from the stream's own start, so movies whose timestamps begin above zero still
    // start at 0 ms. With a time base of 1/90000, a start of 126000 and a timestamp of 216000, the
    // result is 90000 units, or 1000 ms.
    int64_t ms_of(const AVFrame* f, int stream) const {
        int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            return 0;
        }
        const AVStream* st = format->streams[stream];
        int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        return av.av_rescale_q(pts - start, st->time_base, AVRational{1, 1000});
    }

    void take_sound() {
        // One packet can hold several frames, so the decoder is drained until it wants more input
        // or has ended.
        while (av.avcodec_receive_frame(audio, sound_frame) == 0) {
            if (skip_before_ms >= 0 && ms_of(sound_frame, audio_stream) < skip_before_ms) {
                continue;
            }
            // An upper bound that includes samples the resampler still holds back; swr_convert
            // gives the true count, and only that many frames are pushed.
            int room = av.swr_get_out_samples(resampler, sound_frame->nb_samples);
            if (room <= 0) {
                continue;
            }
            resampled.resize(size_t(room) * kPcmChannels);
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(resampled.data())};
            int n = av.swr_convert(resampler, out, room,
                                   const_cast<const uint8_t**>(sound_frame->extended_data),
                                   sound_frame->nb_samples);
            if (n > 0) {
                sound->push(resampled.data(), size_t(n));
            }
        }
    }

    // Reads packets until the video decoder gives a picture; false at the end.
    bool decode_picture(AVFrame* into) {
        // The decoder is asked first and fed only when it answers EAGAIN, so pictures it already
        // holds come out before more of the file is read. A video packet sent after that answer
        // finds room in the decoder.
        for (;;) {
            int r = av.avcodec_receive_frame(video, into);
            if (r == 0) {
                return true;
            }
            // Any decoding error other than a need for input ends the movie's pictures just as its
            // real end does.
            if (r == AVERROR_EOF || (r != AVERROR(EAGAIN))) {
                video_ended = true;
                return false;
            }
            if (demux_ended) {
                // A null packet starts draining: the decoder hands out the pictures it held back
                // for reordering, then reports the end, which leaves the loop.
                av.avcodec_send_packet(video, nullptr);
                continue;
            }
            if (av.av_read_frame(format, packet) < 0) {
                demux_ended = true;
                if (audio) {
                    av.avcodec_send_packet(audio, nullptr);
                    take_sound();
                }
                continue;
            }
            if (packet->stream_index == video_stream) {
                av.avcodec_send_packet(video, packet);
            } else if (audio && packet->stream_index == audio_stream) {
                if (av.avcodec_send_packet(audio, packet) == 0) {
                    take_sound();
                }
            }
            // The packet is reused for each read, so its data must be released first, also for
            // streams nobody plays.
            av.av_packet_unref(packet);
        }
    }

    void convert() {
        if (out_width <= 0 || out_height <= 0 || due->width <= 0 || due->height <= 0) {
            return;
        }
        // Reuses the scaler while sizes and pixel format stay the same and replaces it otherwise,
        // so a picture format that changes in mid-movie is followed.
        scaler = av.sws_getCachedContext(scaler, due->width, due->height,
                                         AVPixelFormat(due->format), out_width, out_height,
                                         AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            return;
        }
        uint8_t* dst[1] = {picture.data()};
        // Rows are packed without padding, unlike those of a Page: a width of 101 gives 303 bytes.
        // picture_stride must agree with this.
        int stride[1] = {out_width * 3};
        av.sws_scale(scaler, due->data, due->linesize, 0, due->height, dst, stride);
    }
};

MovieDecoder::MovieDecoder(std::unique_ptr<State> state) : s_(std::move(state)) {}
MovieDecoder::~MovieDecoder() = default;

void MovieDecoder::load_library() {
    std::string error;
    // The error text is dropped here; open asks for the library again and reports a failure
    // itself.
    ffmpeg_library(error);
}

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::filesystem::path& path,
                                                 std::string& error) {
    const FfmpegLibrary* library = ffmpeg_library(error);
    if (!library) {
        return nullptr;
    }
    const FfmpegLibrary& av = *library;
    auto s = std::make_unique<State>(av);
    s->file = open_host_file(path, "rb");
    if (!s->file) {
        error = "cannot be opened";
        return nullptr;
    }
    auto* buffer = static_cast<uint8_t*>(av.av_malloc(kIoBufferSize));
    s->io = av.avio_alloc_context(buffer, kIoBufferSize, 0, s->file.get(), read_packet, nullptr,
                                  seek_file);
    s->format = av.avformat_alloc_context();
    if (!s->io || !s->format) {
        error = "out of memory";
        return nullptr;
    }
    // The callbacks must be in place before the open call, which gets no file name and reads only
    // through them.
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s->format->io_open = refuse_open;
    AVDictionary* options = nullptr;
    av.av_dict_set(&options, "protocol_whitelist", "none", 0);
    int r = av.avformat_open_input(&s->format, nullptr, nullptr, &options);
    av.av_dict_free(&options);
    if (r < 0) {
        error = "not a movie (" + av_message(av, r) + ")";
        return nullptr;
    }
    if ((r = av.avformat_find_stream_info(s->format, nullptr)) < 0) {
        error = "damaged (" + av_message(av, r) + ")";
        return nullptr;
    }
    const AVCodec* vcodec = nullptr;
    s->video_stream = av.av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &vcodec, 0);
    if (s->video_stream < 0 || !vcodec) {
        error = "has no picture that can be decoded";
        return nullptr;
    }
    s->video = av.avcodec_alloc_context3(vcodec);
    av.avcodec_parameters_to_context(s->video, s->format->streams[s->video_stream]->codecpar);
    // Decoding stays on the calling thread.
    s->video->thread_count = 1;
    if (av.avcodec_open2(s->video, vcodec, nullptr) < 0) {
        error = "has a picture format that cannot be decoded";
        return nullptr;
    }
    const AVCodec* acodec = nullptr;
    // The video stream is passed as a hint, so a sound track belonging to the same programme is
    // preferred.
    s->audio_stream =
        av.av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, s->video_stream, &acodec, 0);
    if (s->audio_stream >= 0 && acodec) {
        s->audio = av.avcodec_alloc_context3(acodec);
        av.avcodec_parameters_to_context(s->audio, s->format->streams[s->audio_stream]->codecpar);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Sound needs all three steps. If one fails, both contexts are freed and become null, and
        // decode_picture then skips the sound packets.
        if (av.avcodec_open2(s->audio, acodec, nullptr) < 0 ||
            av.swr_alloc_set_opts2(&s->resampler, &stereo, AV_SAMPLE_FMT_S16, kPcmRate,
                                   &s->audio->ch_layout, s->audio->sample_fmt,
                                   s->audio->sample_rate, 0, nullptr) < 0 ||
            av.swr_init(s->resampler) < 0) {
            // The pictures play without their sound.
            av.avcodec_free_context(&s->audio);
            av.swr_free(&s->resampler);
        }
    }
    s->packet = av.av_packet_alloc();
    s->pending = av.av_frame_alloc();
    s->due = av.av_frame_alloc();
    s->sound_frame = av.av_frame_alloc();
    if (!s->packet || !s->pending || !s->due || !s->sound_frame) {
        error = "out of memory";
        return nullptr;
    }
    return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(s)));
}

void MovieDecoder::set_output_size(int32_t width, int32_t height) {
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    if (width == s_->out_width && height == s_->out_height) {
        return;
    }
    s_->out_width = width;
    s_->out_height = height;
    // Starts black and may move the memory, so a pointer taken from picture() earlier no longer
    // holds. A zero side leaves it empty, and picture() then gives null.
    s_->picture.assign(size_t(width) * 3 * size_t(height), 0);
    // The kept frame is scaled again, so a resize shows the current picture without decoding
    // further.
    if (s_->has_due) {
        s_->convert();
    }
}

int32_t MovieDecoder::output_width() const {
    return s_->out_width;
}

int32_t MovieDecoder::output_height() const {
    return s_->out_height;
}

// Moves only forward; an earlier ms changes nothing once a picture is due. With pictures at 0, 40,
// 80 and 120 ms, a first call for 100 passes 0 and 40, converts only 80 and keeps 120 pending.
bool MovieDecoder::advance_to(int64_t ms) {
    State& s = *s_;
    bool fresh = false;
    for (;;) {
        if (!s.has_pending) {
            if (s.video_ended || !s.decode_picture(s.pending)) {
                break;
            }
            s.has_pending = true;
        }
        int64_t at = s.ms_of(s.pending, s.video_stream);
        if (s.skip_before_ms >= 0 && at < s.skip_before_ms) {
            s.has_pending = false; // before the seek target
            continue;
        }
        // Without a due picture the next one is taken even if it lies ahead of ms, so there is
        // something to show at once.
        if (at > ms && s.has_due) {
            break;
        }
        // Due (or the first picture after a seek): it replaces the last due one.
        std::swap(s.pending, s.due);
        s.has_due = true;
        s.has_pending = false;
        // The target is reached; from here on take_sound keeps all sound as well.
        s.skip_before_ms = -1;
        fresh = true;
    }
    if (fresh) {
        s.convert();
    }
    return fresh;
}

// Turns true in the advance_to call that makes the last picture due, because that call goes on to
// look for another. It does not wait for the picture's showing time to pass.
bool MovieDecoder::at_end() const {
    return s_->video_ended && !s_->has_pending;
}

bool MovieDecoder::seek(int64_t ms) {
    State& s = *s_;
    const FfmpegLibrary& av = s.av;
    const AVStream* st = s.format->streams[s.video_stream];
    int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    // The reverse of ms_of: the stream's start is added back, and a negative ms counts as 0.
    int64_t ts =
        start + av.av_rescale_q(std::max<int64_t>(ms, 0), AVRational{1, 1000}, st->time_base);
    // Lands on a key frame at or before the target, since decoding can only begin there. For a
    // target of 1000 ms and a key frame at 800, advance_to decodes and drops the pictures before
    // 1000.
    if (av.av_seek_frame(s.format, s.video_stream, ts, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    // Discards frames from the old position and also lifts the drained state, so a movie that
    // reached its end can play again.
    av.avcodec_flush_buffers(s.video);
    if (s.audio) {
        av.avcodec_flush_buffers(s.audio);
    }
    s.sound->clear();
    // With no due picture the next advance_to takes the first one from the target on; until then
    // picture() keeps the old image.
    s.has_pending = s.has_due = false;
    s.demux_ended = s.video_ended = false;
    s.skip_before_ms = ms;
    return true;
}

int64_t MovieDecoder::duration_ms() const {
    // FFmpeg counts this in microseconds, so 2,500,000 becomes 2500 ms; an unknown length gives 0.
    return s_->format->duration == AV_NOPTS_VALUE ? 0
                                                  : s_->format->duration / (AV_TIME_BASE / 1000);
}

const uint8_t* MovieDecoder::picture() const {
    return s_->picture.empty() ? nullptr : s_->picture.data();
}

uint32_t MovieDecoder::picture_stride() const {
    return uint32_t(s_->out_width) * 3;
}

std::shared_ptr<PcmQueue> MovieDecoder::sound() const {
    return s_->sound;
}

} // namespace tovrel
