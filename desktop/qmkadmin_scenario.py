"""qmkadmin on a real display: it starts, a click on "Edit Installation Information" opens that
dialog, Cancel closes it, and a click on Exit ends the program with status 0."""
import xdesk

with xdesk.Scenario("qmkadmin") as s:
    admin = s.program("qmkadmin")
    admin.start()
    window = admin.main_window("^QMK Administrator$")
    picture = s.settled()
    s.shot("start")
    x, y, width, height = s.geometry(window)
    # Four "Edit ..." buttons above Exit, down the middle of the dialog.
    buttons = xdesk.buttons_down(picture, x + width // 2, y, y + height)
    xdesk.check(len(buttons) == 5, f"expected five buttons, found {buttons}")
    s.click_at(*buttons[0])
    dialog, _ = admin.new_window("the installation dialog", "^Installation Information$")
    s.settled()
    s.box_shot(dialog, "installation information")
    s.key("Escape")
    admin.closed(dialog)
    s.shot("dialog closed")
    s.click_at(*buttons[-1])
    admin.expect_clean_exit()
