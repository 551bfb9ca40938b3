// Status codes: the one set of results of the procedural functions.
//
// 0 is success and every failure is negative. Code -2 ("application-defined") carries a detail
// sentence stored by Status_SetMessage just before the failing function returns; the caller
// that reports the failure reads it through Status_GetText(-2).
#pragma once

using StatusCode = int;

enum StatusCodeValue : int {
    kStatusOk = 0,
    kStatusSystemError = -1,  // text: the C library's message for errno
    kStatusAppError = -2,     // text: the detail stored by Status_SetMessage
    kStatusUnknown = -3,
    kStatusUserAbort = -4,  // also the result of a cancelled dialog
    kStatusNoMemory = -100,
    kStatusBadConfig = -101,
    kStatusBadBaudRate = -102,
    kStatusTimeout = -200,
    kStatusBusy = -201,
    kStatusBadArgument = -202,
    kStatusNotFound = -203,
    kStatusLinkDropped = -204,
    kStatusDown = -300,
    kStatusRetryExceeded = -301,
    kStatusBadFormat = -302,
    kStatusAlreadyExists = -400,
};

// The text of a code: a constant for the listed codes; for -1 the C library's text of the
// current errno ("No such file, directory or device" for errno 2); for -2 the stored detail
// (empty before the first store); "REALLY Unknown Error (%d)" otherwise. The -1, -2 and unknown
// texts live in a buffer of the calling thread, valid until its next call.
const char* Status_GetText(StatusCode code);

// Formats by the printf rules and stores the result (cut to 1,027 characters) as the detail
// of code -2, replacing the previous one; returns the bytes stored including the terminator.
// The store is process-wide and safe to use from any thread.
int Status_SetMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
