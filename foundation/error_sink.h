// The error sink: how code without a user interface (engine, exchange, tools) puts a message
// in front of the user. The UI registers a sink that shows its message box; headless programs
// keep the default, which writes the message to the debug log and standard error and answers
// as a cancelled box would, so nothing ever waits for a person who is not there.
//
// Kinds are the message-box kinds: 0 question, 1 information, 2 error, 3 warning. Answers are
// the box's results (MessageAnswer, a convention of its own, not StatusCode).
#pragma once

// The answers of a message box and of every sink.
enum MessageAnswer : int {
    kAnswerFirst = 0,    // 0: button 1, "&Yes" or the caller's first button
    kAnswerThird = -3,   // -3: button 3
    kAnswerSecond = -4,  // -4: button 2 ("&No", "Cancel"), Esc, a notice's OK, no one to ask
};

enum ErrorSinkKind : int {
    kSinkQuestion = 0,
    kSinkInformation = 1,
    kSinkError = 2,
    kSinkWarning = 3,
};

// A sink shows text (Windows-1252) of a kind and returns the answer.
using ErrorSinkFn = int (*)(int kind, const char* text);

// Registers the sink for the process (null restores the default); returns the previous one
// (null for the default). Any thread.
ErrorSinkFn ErrorSink_Register(ErrorSinkFn sink);

// Hands text to the registered sink and returns its answer. A report made from inside a sink
// (on the same thread) goes to the default, so a failing sink cannot recurse. Null text is "".
int ErrorSink_Report(int kind, const char* text);

// Formats by the printf rules (cut to 8,191 characters) and reports.
int ErrorSink_Format(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The default: logs "MESSAGE <kind>: text" at level 1, writes the text to standard error and
// returns kAnswerSecond (-4).
int ErrorSink_Default(int kind, const char* text);
