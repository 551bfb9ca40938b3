// qmkdev md5 TEXT, qmkdev num VALUE PLACES: digests and number texts.
#include <cstdio>
#include <string>

#include "foundation/numtext.h"
#include "foundation/strings.h"
#include "tools/qmkdev/command.h"

namespace {

int Md5(const QmkdevArgs& args) {
    // One argument only, so a text with spaces must be quoted to be digested as a whole.
    if (args.size() != 1) return Qmkdev_Fail("usage: md5 TEXT");
    // The length is passed along, so the digest covers just the bytes of the argument, without a
    // line end.
    std::printf("%s\n", Str_Md5Hex(args[0].data(), args[0].size()));
    return 0;
}

int Num(const QmkdevArgs& args) {
    double value = 0;
    long places = 0;
    if (args.size() != 2) return Qmkdev_Fail("usage: num VALUE PLACES");
    if (!Qmkdev_ParseDouble(args[0], &value)) return Qmkdev_Fail("not a number: " + args[0]);
    // The range is checked on the long, before the cast to int below: 64 passes, while -1, 65 or a
    // huge number is refused.
    if (!Qmkdev_ParseLong(args[1], &places) || places < 0 || places > 64) {
        return Qmkdev_Fail("places must be 0 to 64: " + args[1]);
    }
    std::printf("%s\n", Num_ToText(static_cast<int>(places), value));
    return 0;
}

const QmkdevRegistrar kMd5("md5", "  md5 TEXT            MD5 digest of the text, lower-case hex\n",
                           Md5);
const QmkdevRegistrar kNum("num", "  num VALUE PLACES    number text with that many places\n", Num);

}  // namespace
