"""tolvane32 on a real display: the whole road of valuation_road with the date of death and
two lots of identifier and shares; in a home without a Desktop folder the preview's PDF and Excel
names propose a folder that exists."""
import valuation_road

valuation_road.run(valuation_road.Road(
    program="tolvane32", title="Tolvane", settings_file="tolvanes.ini",
    date_keys="03152024", date_text="20240315",
    lots=[("459200101", "100"), ("037833100", "50")],
    report_type=0, proposals=True))
