"""quorrin32 on a real display: the whole road of valuation_road with each lot's basis date
typed into the cost-basis grid's Pricing Date column (the form has no date of its own)."""
import valuation_road

valuation_road.run(valuation_road.Road(
    program="quorrin32", title="Quorrin", settings_file="quorrin32.ini",
    date_keys=None, date_text="20240315",
    lots=[("459200101", "100"), ("037833100", "50")],
    extra_cells=("03152024",), report_type=4,
    lot_fields={"Quorrin/date": "20240315"}))
