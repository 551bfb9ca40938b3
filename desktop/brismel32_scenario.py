"""brismel32 on a real display: the whole road of valuation_road with the date of gift and
two lots whose basis value and basis date are typed into the gift grid's own columns; then
the Payments road: keys typed on the Payments cell step its choice and never reach the
identifier, opening another portfolio with Payments current leaves that file's choices as
they are, Tab goes on to Basis Value, Basis Date (typed without a year) and the next lot, a
refused identifier leaves an empty cell and the identifier field takes no thirteenth
character."""
import datetime
import os
import xml.etree.ElementTree as ElementTree

import valuation_road
from xdesk import check, poll, wait_file


def lots_of(path):
    """Each lot's identifier, shares, Payments choice, basis value and basis date as stored
    (a lot with the default choice and no basis value stores neither)."""
    root = ElementTree.parse(path).getroot()
    lots = []
    for lot in root.find("portfolio").findall("lot"):
        fields = {f"{application.get('name')}/{field.tag}": field.text
                  for application in lot.findall("application") for field in application}
        lots.append((lot.get("symbol"), lot.find("inventory").get("shares"),
                     fields.get("Brismel/accflag", "0"), fields.get("Brismel/basis", "0"),
                     fields.get("Quorrin/date")))
    return lots


def without_year(month, day):
    """The date the date field gives a month and day typed without a year: this year, or the
    last when the day is still to come."""
    today = datetime.date.today()
    year = today.year - 1 if (month, day) > (today.month, today.day) else today.year
    return f"{year:04d}{month:02d}{day:02d}"


def click_grid(s, v):
    v.click(valuation_road.GRID_CELL)


def titled(s, v, stem):
    poll(f"the window title to begin with {stem}",
         lambda: s.title(v.window).startswith(stem + " - "), 30)


def payments_road(s, v):
    v.start()
    other = os.path.join(v.documents, "other.qmk")
    gift = os.path.join(v.documents, "gift.qmk")
    refused = os.path.join(v.documents, "refused.qmk")

    # other.qmk: its first lot Default, its second Omit (Space twice).
    click_grid(s, v)
    s.type("459200101")
    s.key("Return")
    s.type("10")
    s.key("Return", "Return", "Return", "Return")
    s.type("037833100")
    s.key("Return")
    s.type("20")
    s.key("Return", "space", "space")
    s.shot("other portfolio typed")
    v.save_as(other)
    check([lot[2] for lot in lots_of(other)] == ["0", "2"],
          f"other.qmk stores {lots_of(other)}")
    with open(other, "rb") as f:
        other_bytes = f.read()

    # A new portfolio: ABC, Tab, 100, Enter, then 7 and Space on Payments (Include, Omit).
    s.key("ctrl+n")
    titled(s, v, "Untitled")
    click_grid(s, v)
    s.type("ABC")
    s.key("Tab")
    s.type("100")
    s.key("Return")
    s.type("7")
    s.key("space")
    s.shot("payments stepped by 7 and space")
    # Tab on to Basis Value, Basis Date (a month and day only) and the next lot, whose
    # Payments a letter steps to Include.
    s.key("Tab")
    s.type("5000")
    s.key("Tab")
    s.type("0314")
    s.key("Tab")
    s.type("037833100")
    s.key("Tab")
    s.type("50")
    s.key("Return")
    s.type("v")
    s.shot("second lot's payments stepped by v")

    # Another portfolio opened with Payments current: this one is saved when asked.
    s.key("ctrl+o")
    dialog, _ = v.new_window("the open dialog", "^Open Portfolio$")
    v.answer_file_dialog(other)
    v.closed(dialog)
    question, _ = v.new_window("the question to save the new portfolio")
    s.shot("save question before the open")
    s.key("alt+y")
    v.closed(question)
    dialog, _ = v.new_window("the save dialog", "^Save Portfolio$")
    v.answer_file_dialog(gift)
    v.closed(dialog)
    wait_file(gift)
    titled(s, v, "other")
    s.shot("other opened with payments current")
    # Leaving the opened file leaves it as it was: its choices were never touched.
    s.key("ctrl+n")
    titled(s, v, "Untitled")
    with open(other, "rb") as f:
        check(f.read() == other_bytes, f"other.qmk changed: {lots_of(other)}")
    check(lots_of(gift) == [("ABC", "100", "2", "5000", without_year(3, 14)),
                            ("037833100", "50", "1", "0", without_year(3, 14))],
          f"gift.qmk stores {lots_of(gift)}")

    # A refused identifier leaves an empty cell; a thirteenth character is not taken.
    click_grid(s, v)
    s.type("12345AB14")
    s.key("Tab")
    box, _ = v.new_window("the refused identifier's message")
    s.shot("identifier refused")
    s.key("Return")
    v.closed(box)
    s.type("US03783310059")
    s.key("Return")
    s.type("5")
    s.key("Return")
    s.shot("identifier typed after the refused one")
    v.save_as(refused)
    check([lot[:2] for lot in lots_of(refused)] == [("US0378331005", "5")],
          f"refused.qmk stores {lots_of(refused)}")
    v.exit()


valuation_road.run(valuation_road.Road(
    program="brismel32", title="Brismel", settings_file="brismel32.ini",
    date_keys="06032024", date_text="20240603",
    lots=[("459200101", "100"), ("037833100", "50")],
    extra_cells=("", "5000", "01022020"), report_type=5,
    lot_fields={"Brismel/basis": "5000", "Quorrin/date": "20200102"}), after=payments_road)
