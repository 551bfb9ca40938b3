"""qmkadmin on a real display: it starts, a click on "Edit Installation Information" opens that
dialog, Cancel closes it, and a click on Exit ends the program with status 0. The installation
dialog is filled by Tab alone, its path field in its place before OK. Its message boxes
show: a group is added, then deleted after the question's Yes, and of two administrators who
edit the groups at once the second reads the conflict and gets the dialog again over the file
the first one saved."""
import os

import xdesk
from xdesk import check, poll

# The buttons by object name ("ctl" and the control id).
EDIT_INSTALLATION = "ctl1017"  # the main dialog's "Edit Installation Information"
EDIT_GROUPS = "ctl1019"        # "Edit Group Information"
EXIT = "ctl1038"
GROUP_ADD = "ctl1026"          # the group dialog's Add, Delete and OK
GROUP_DELETE = "ctl1025"
GROUP_OK = "ctl1"


def click(s, admin, window, name):
    """Clicks the window's button of that name once it is enabled and the screen settled."""
    s.settled()
    admin.click(window, name)


def open_groups(s, admin, window):
    s.focus(window)
    click(s, admin, window, EDIT_GROUPS)
    dialog, _ = admin.new_window("the group dialog", "^Group Information$")
    s.settled()
    return dialog


def add_group(s, admin, dialog, group, name):
    click(s, admin, dialog, GROUP_ADD)
    add, _ = admin.new_window("the Add Group dialog", "^Add Group$")
    s.type(group)
    s.key("Tab")
    s.type(name)
    s.shot(f"add group {group}")
    s.key("Return")
    admin.closed(add)
    s.focus(dialog)


def entr_text(folder):
    path = os.path.join(folder, "qmk_entr.ini")
    if not os.path.exists(path):
        return ""
    with open(path, errors="replace") as f:
        return f.read()


def installation_by_tab(s, admin, window):
    """The installation dialog by the keyboard alone: Tab goes from the top field down to the
    path field, on to its "..." button and then to OK before Cancel; Space on OK saves what
    was typed where it belongs."""
    data = os.path.join(s.home, "user options")
    os.makedirs(data, exist_ok=True)
    s.focus(window)
    click(s, admin, window, EDIT_INSTALLATION)
    dialog, _ = admin.new_window("the installation dialog", "^Installation Information$")
    s.settled()
    s.type("North Office")
    s.key("Tab", "Tab", "Tab", "ctrl+a")
    s.type(data)
    s.shot("path typed after three tabs")
    s.key("Tab", "Tab", "space")
    admin.closed(dialog)
    text = poll("the enterprise file", lambda: entr_text(admin.folder), 10)
    check("North Office" in text and data in text.replace("\\", "/"),
          f"the enterprise file after the installation dialog:\n{text}")


def groups_and_conflict(s, first, first_window):
    """Adds a group, deletes it after the question in a second administrator's dialog, and
    lets the first administrator, whose dialog was open meanwhile, read the conflict."""
    dialog = open_groups(s, first, first_window)
    add_group(s, first, dialog, "SALES", "Sales Team")
    click(s, first, dialog, GROUP_OK)
    first.closed(dialog)
    poll("the group in the enterprise file", lambda: "Enterprise.Group.SALES" in
         entr_text(first.folder), 10)

    # The first administrator opens the groups again and leaves the dialog open.
    dialog = open_groups(s, first, first_window)
    s.shot("first administrator's groups")

    second = s.program("qmkadmin")
    second.start()
    second_window = second.main_window("^QMK Administrator$")
    other = open_groups(s, second, second_window)
    s.key("Home")  # the list has the focus: its first row
    click(s, second, other, GROUP_DELETE)
    question, _ = second.new_window("the question before the delete")
    s.shot("delete question")
    s.key("alt+y")
    second.closed(question)
    click(s, second, other, GROUP_OK)
    second.closed(other)
    poll("the group gone from the enterprise file",
         lambda: "Enterprise.Group.SALES" not in entr_text(first.folder), 10)
    s.focus(second_window)
    click(s, second, second_window, EXIT)
    second.expect_clean_exit()

    # The first one's save meets the changed file: a message, then the dialog over the file.
    s.focus(dialog)
    add_group(s, first, dialog, "AUDIT", "Audit")
    click(s, first, dialog, GROUP_OK)
    box, _ = first.new_window("the conflict message")
    s.shot("conflict")
    s.key("Return")
    first.closed(box)
    again, _ = first.new_window("the group dialog over the saved file", "^Group Information$")
    s.shot("groups again")
    s.key("Escape")
    first.closed(again)
    text = entr_text(first.folder)
    check("Enterprise.Group.SALES" not in text and "Enterprise.Group.AUDIT" not in text,
          f"the enterprise file after the conflict:\n{text}")


with xdesk.Scenario("qmkadmin") as s:
    admin = s.program("qmkadmin")
    admin.start()
    window = admin.main_window("^QMK Administrator$")
    s.shot("start")
    click(s, admin, window, EDIT_INSTALLATION)
    dialog, _ = admin.new_window("the installation dialog", "^Installation Information$")
    s.settled()
    s.box_shot(dialog, "installation information")
    s.key("Escape")
    admin.closed(dialog)
    s.shot("dialog closed")

    installation_by_tab(s, admin, window)
    groups_and_conflict(s, admin, window)

    s.focus(window)
    click(s, admin, window, EXIT)
    admin.expect_clean_exit()
