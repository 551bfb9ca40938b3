#!/usr/bin/env python3
"""Fails when one expression holds two calls of functions that hand back the same buffer.

Usage: check_buffers.py SOURCE_ROOT

Many foundation, communication, engine and report functions return a text in a buffer of their
module that the next call of the same function (or of one sharing the buffer) overwrites. Two such
calls in one expression give one text twice:

    Line(std::string("Mean is ") + Num_ToText(8, a) + " accrual, " + Num_ToText(8, b));

The operands of "+" (and the arguments of any call) are evaluated in an order the compiler picks,
so the first text is not copied before the second call overwrites it; both places read the second
number. The caller must copy each text (into a std::string, a buffer of its own) in a statement of
its own before the next call.

BUFFERS names each function with the buffer it fills; functions sharing a buffer share a name. A
function counts only where the tree declares it returning a character pointer (a function that
returns a std::string hands back a copy). Two calls in the two branches of one "?:" never both run
and are not reported.

Every problem is printed as "FILE:LINE: ..." naming both calls; the exit status is 1 when there
is any, 0 when the tree is clean.
"""

import os
import re
import sys

# Function -> the buffer it returns its text in.
BUFFERS = {
    # Strings and number texts.
    "Str_NextToken": "Str_NextToken",
    "Str_SpanChars": "Str_SpanChars",
    "Str_Rest": "Str_Rest",
    "Str_RemoveChars": "Str_RemoveChars",
    "Str_TrimRight": "trim",
    "Str_TrimRightChars": "trim",
    "Str_TrimLeft": "trim",
    "Str_Trim": "trim",
    "Str_ReplaceAll": "replace",
    "Str_XmlEscape": "replace",
    "Str_XmlUnescape": "Str_XmlUnescape",
    "Str_ToUpper": "Str_ToUpper",
    "Num_ToText": "number",
    "Num_ToTextGrouped": "number",
    "Num_FormatMoney": "Num_FormatMoney",
    "Num_GroupText": "Num_GroupText",
    "Num_ToShortText": "Num_ToShortText",
    "Num_IntToText": "Num_IntToText",
    "Str_Md5Hex": "Str_Md5Hex",
    "Text_AnsiToUtf8": "Text_AnsiToUtf8",
    "Text_Utf8ToAnsi": "Text_Utf8ToAnsi",
    "Sys_GetVolumeSerial": "Sys_GetVolumeSerial",
    # Status texts, environment, paths and dates.
    "Status_GetText": "Status_GetText",
    "Env_Expand": "Env_Expand",
    "Path_Normalize": "path",
    "Path_GetExtension": "path",
    "Path_Join": "path",
    "Path_Expand": "path",
    "Path_GetFullPath": "Path_GetFullPath",
    "Path_GetTitle": "Path_GetTitle",
    "Path_ToLower": "Path_ToLower",
    "Date_Format": "Date_Format",
    # Settings and the enterprise's files.
    "Pref_GetEntryText": "Pref_GetEntryText",
    "Setting_GetText": "Setting_GetText",
    "Folder_GetSetting": "folder",
    "Setting_GetFilePath": "folder",
    "Setting_GetBillingPath": "folder",
    "Setting_GetExportPath": "folder",
    "Setting_GetImportPath": "folder",
    "Entr_GetFilePath": "Entr_GetFilePath",
    "Entr_GetProductFilePath": "Entr_GetProductFilePath",
    "Entr_GetGroupFilePath": "Entr_GetGroupFilePath",
    "Entr_GetUserFilePath": "Entr_GetUserFilePath",
    "Entr_FindUser": "Entr_FindUser",
    "Entr_GetUserGroup": "Entr_GetUserGroup",
    "Entr_GetUserDisplayName": "Entr_GetUserDisplayName",
    "Entr_GetGroupDisplayName": "Entr_GetGroupDisplayName",
    "Entr_GetAdminContact": "Entr_GetAdminContact",
    "Entr_GetNetworkUserName": "Entr_GetNetworkUserName",
    "Entr_GetGroupAt": "Entr_GetGroupAt",
    "Entr_GetUserAt": "Entr_GetUserAt",
    # Identifiers and security records.
    "Ident_Normalize": "Ident_Normalize",
    "Cusip_CheckDigit": "Cusip_CheckDigit",
    "Sedol_ComputeCheckDigit": "Sedol_ComputeCheckDigit",
    "SavingsBond_SeriesE": "SavingsBond_SeriesE",
    "SavingsBond_SeriesH": "SavingsBond_SeriesH",
    "Qsip_MakeKey": "Qsip_MakeKey",
    # Communication and the application.
    "Sock_ProxyUserPwd": "Sock_ProxyUserPwd",
    "Http_Token": "Http_Token",
    "Http_Date": "Http_Date",
    "Http_Escape": "Http_Escape",
    "Appl_GetWebAddress": "Appl_GetWebAddress",
    "Appl_GetBrowserCommand": "Appl_GetBrowserCommand",
    # The portfolio, the valuation and the reports.
    "Port_XmlEscape": "Port_XmlEscape",
    "Port_NextPlaceholderId": "Port_NextPlaceholderId",
    "Calc_GroupThousands": "Calc_GroupThousands",
    "Calc_SplitText": "Calc_SplitText",
    "Train_Words": "Train_Words",
    "Field_FormatNumber": "Field_FormatNumber",
    "Field_ValuedOnText": "Field_ValuedOnText",
    "Field_Expand": "Field_Expand",
    "Report_GetTitle": "Report_GetTitle",
    "Export_XmlEscape": "Export_XmlEscape",
    "Zane_GetValue": "Zane_GetValue",
    "Folder_Browse": "Folder_Browse",
}

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl")
NOT_SOURCES = {"scripts"}
CALL = re.compile(r"(?<![\w.>:])(" + "|".join(sorted(BUFFERS, key=len, reverse=True)) +
                  r")\s*\(")
# "const char* Name(" or "char *Name(" at a declaration.
POINTER_DECLARATION = r"\bchar\s*\*\s*(?:const\s+)?{name}\s*\("


def blank_literals(text):
    """The text with comments, string and character literals blanked (line ends kept), so
    that a call named inside one is no call."""
    out = []
    i, n = 0, len(text)
    while i < n:
        ch = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif ch == 'R' and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
            i = end
        elif ch in "\"'":
            j = i + 1
            while j < n and text[j] != ch and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(ch + " " * max(j - i - 2, 0) + (ch if j - i >= 2 else ""))
            i = j
        else:
            out.append(ch)
            i += 1
    return "".join(out)


def expressions(code):
    """(start, end) spans of the full expressions: statements end at ";" and at braces outside
    parentheses (a braced list inside a call stays one expression with it); a comma outside
    parentheses (between declarators, the elements of a table's row, the comma operator) ends
    an expression too, as the language sequences them. A test assertion's condition is whole
    before its message is streamed."""
    spans = []
    start = 0
    depth = 0
    for i, ch in enumerate(code):
        if ch in "([":
            depth += 1
        elif ch in ")]":
            depth = max(depth - 1, 0)
        elif ch == ";" or (ch in "{}," and depth == 0):
            # The parts of a for statement's head are expressions of their own too.
            spans.append((start, i))
            start = i + 1
    spans.append((start, len(code)))
    return [part for span in spans for part in split_assertion(code, *span)]


ASSERTION = re.compile(r"\s*(?:EXPECT|ASSERT)_[A-Z_]+\s*\(")


def split_assertion(code, start, end):
    """An assertion macro's condition and the message streamed after it, as two spans."""
    match = ASSERTION.match(code, start, end)
    if not match:
        return [(start, end)]
    depth = 1
    for i in range(match.end(), end):
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return [(start, i + 1), (i + 1, end)]
    return [(start, end)]


def branches(code, start, end):
    """For each position of the expression, the "?:" branches it lies in: a tuple of
    (conditional, arm) pairs, arm 0 for the condition, 1 and 2 for the two results."""
    paths = [()] * (end - start)
    stack = []  # (conditional id, depth, arm)
    depth = 0
    count = 0
    i = start
    while i < end:
        ch = code[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            while stack and stack[-1][1] >= depth:
                stack.pop()
            depth -= 1
        elif ch == "," and stack and stack[-1][1] == depth:
            while stack and stack[-1][1] == depth:
                stack.pop()
        elif ch == "?":
            count += 1
            stack.append((count, depth, 1))
        elif ch == ":" and code[i + 1:i + 2] != ":" and code[i - 1:i] != ":":
            for k in range(len(stack) - 1, -1, -1):
                if stack[k][1] == depth and stack[k][2] == 1:
                    stack[k] = (stack[k][0], depth, 2)
                    del stack[k + 1:]
                    break
        paths[i - start] = tuple((c, arm) for c, _, arm in stack)
        i += 1
    return paths


def exclusive(a, b):
    """Whether two branch paths lie in different results of one conditional."""
    arms = dict(a)
    return any(c in arms and arms[c] != arm for c, arm in b)


def pointer_functions(root):
    """The functions of BUFFERS that the tree declares returning a character pointer."""
    found = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                         and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        for name in files:
            if not name.endswith((".h", ".hh", ".hpp")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for function in BUFFERS:
                if function not in found and re.search(
                        POINTER_DECLARATION.format(name=function), text):
                    found.add(function)
    return found


def check_file(root, rel, counted, problems):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        code = blank_literals(f.read())
    for start, end in expressions(code):
        calls = [m for m in CALL.finditer(code, start, end) if m.group(1) in counted]
        if len(calls) < 2:
            continue
        paths = branches(code, start, end)
        reported = set()
        for i, first in enumerate(calls):
            for second in calls[i + 1:]:
                if BUFFERS[first.group(1)] != BUFFERS[second.group(1)]:
                    continue
                if exclusive(paths[first.start() - start], paths[second.start() - start]):
                    continue
                line = code.count("\n", 0, second.start()) + 1
                if line in reported:
                    continue
                reported.add(line)
                first_line = code.count("\n", 0, first.start()) + 1
                problems.append(
                    f"{rel}:{line}: {second.group(1)} overwrites the buffer of the "
                    f"{first.group(1)} call of line {first_line} in the same expression; copy "
                    f"the first text before the second call")


def scan(root):
    counted = pointer_functions(root)
    problems = []
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        rel_folder = "" if rel_folder == "." else rel_folder.replace(os.sep, "/")
        dirs[:] = sorted(d for d in dirs
                         if not d.startswith(".")
                         and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))
                         and (rel_folder or d not in NOT_SOURCES))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                rel = f"{rel_folder}/{name}" if rel_folder else name
                check_file(root, rel, counted, problems)
    return problems


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_buffers.py SOURCE_ROOT", file=sys.stderr)
        return 2
    problems = scan(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_buffers: {len(problems)} expression(s) read one buffer twice",
              file=sys.stderr)
        return 1
    print("check_buffers: no expression reads one buffer twice")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
