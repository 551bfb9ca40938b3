"""brismel32 on a real display: the whole road of valuation_road with the date of gift and
two lots whose basis value and basis date are typed into the gift grid's own columns."""
import valuation_road

valuation_road.run(valuation_road.Road(
    program="brismel32", title="Brismel", settings_file="brismel32.ini",
    date_keys="06032024", date_text="20240603",
    lots=[("459200101", "100"), ("037833100", "50")],
    extra_cells=("", "5000", "01022020"), report_type=5,
    lot_fields={"Brismel/basis": "5000", "Quorrin/date": "20200102"}))
