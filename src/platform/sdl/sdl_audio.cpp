#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

namespace tovrel {
namespace {

constexpr uint64_t kRetryMs = 3000;

} // namespace

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
    static_cast<SdlAudio*>(self)->pull_(stream, static_cast<size_t>(len));
}

bool SdlAudio::open_device() {
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = format_.rate;
    want.format = format_.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format_.channels);
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device takes, so the mixer's format holds.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlAudio::open(const AudioFormat& format, AudioPull pull) {
    close();
    format_ = format;
    pull_ = std::move(pull);
    last_try_ms_ = SDL_GetTicks64();
    if (!open_device()) {
        silent_.start(format_, pull_);
    }
    return true;
}

void SdlAudio::close() {
    silent_.stop();
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    pull_ = nullptr;
}

void SdlAudio::device_removed(uint32_t device) {
    if (device_ == 0 || device != device_) {
        return;
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    silent_.start(format_, pull_);
}

void SdlAudio::retry(uint64_t now_ms) {
    // Without any audio back end at start the game stays silent: trying again
    // could hold the main thread up for as long as a back end takes to give up.
    if (!pull_ || !subsystem_ || device_ != 0 || now_ms - last_try_ms_ < kRetryMs) {
        return;
    }
    last_try_ms_ = now_ms;
    silent_.stop();
    if (!open_device()) {
        silent_.start(format_, pull_);
    }
}

} // namespace tovrel
