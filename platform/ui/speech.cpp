#include "platform/ui/speech.h"

#include <QTextToSpeech>

#include "platform/ui/text.h"

namespace plat {

Speech::Speech() = default;
Speech::~Speech() = default;

void Speech::Make() {
    if (made_) return;
    made_ = true;
    if (QTextToSpeech::availableEngines().isEmpty()) return;
    tts_ = std::make_unique<QTextToSpeech>();
    if (tts_->state() == QTextToSpeech::Error || tts_->availableVoices().isEmpty()) tts_.reset();
}

bool Speech::HasVoice() {
    // Asked at every update of the commands: an engine is made only to speak, since making one
    // connects to the sound server (and complains where there is none).
    if (!made_) {
        static const bool engines = !QTextToSpeech::availableEngines().isEmpty();
        return engines;
    }
    return tts_ != nullptr;
}

void Speech::Purge() {
    if (tts_) tts_->stop();
}

void Speech::Speak(std::string_view text, int rate) {
    if (text.empty()) return;
    Make();
    if (!tts_) return;
    last_ = std::string(text);
    tts_->setRate(rate / 10.0);
    tts_->say(Qs(text));
}

}  // namespace plat
