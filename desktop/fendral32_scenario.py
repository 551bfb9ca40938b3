"""fendral32 on a real display: it starts, Tools > Options opens and closes with Cancel, and
File > Exit ends it with status 0."""
import xdesk

with xdesk.Scenario("fendral32") as s:
    fendral = s.program("fendral32")
    fendral.start()
    window = fendral.main_window("^Fendral$")
    fendral.wait_log("INIT: Done")  # input before the start-up ends is not taken
    s.settled()
    s.shot("start")
    s.key("alt+t", "o")
    options, _ = fendral.new_window("the Options sheet", "^Options$")
    s.settled()
    s.box_shot(options, "options")
    s.key("Escape")
    fendral.closed(options)
    s.shot("options closed")
    s.focus(window)
    s.key("alt+f")
    menu, _ = fendral.new_window("the File menu")
    s.shot("file menu")
    s.key("x")
    fendral.expect_clean_exit()
