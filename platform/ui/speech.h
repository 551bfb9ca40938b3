// Speech output: one voice over QTextToSpeech, made on first use. Without a speech engine or a
// voice nothing is spoken and HasVoice is false.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QTextToSpeech;

namespace plat {

class Speech {
public:
    Speech();
    ~Speech();
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    // Before the first Speak: true when a speech engine is installed (none is made to ask);
    // after it: true when the engine made has at least one voice.
    bool HasVoice();
    // Stops what is being said.
    void Purge();
    // Says a code-page-1252 text asynchronously at rate -10..10 (0 normal).
    void Speak(std::string_view text, int rate);
    // The last text handed to the engine (tests).
    const std::string& LastText() const { return last_; }

private:
    void Make();

    std::unique_ptr<QTextToSpeech> tts_;
    bool made_ = false;
    std::string last_;
};

}  // namespace plat
