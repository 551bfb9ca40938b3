"""Checks of qmkdev export's text files (export_text.sh): csv WORK, xml WORK, rows WORK."""
import csv
import sys
import xml.etree.ElementTree as ET

NAME = 'ACME, "NEW" CO'
ESTATE = 'Smith, "Jr" Estate'


def table(path):
    with open(path, newline='', encoding='cp1252') as f:
        return list(csv.reader(f))


def expect(what, got, want):
    if got != want:
        sys.exit(f'{what}: got {got!r}, want {want!r}')


def check_csv(work):
    expect('identifier list', table(f'{work}/hostile-1.csv'), [['037833100', '120'], ['B0YBKJ7', '1000']])
    excel = table(f'{work}/hostile-3.csv')
    expect('Excel first line', excel[0], ['1', '120', NAME + ' (037833100)'])
    expect('Excel descriptions', [r[2] for r in excel[1:3]], ["'=1+2", "'=1+2"])
    market = table(f'{work}/hostile-9.csv')
    expect('Market Value header', market[0][2], ESTATE)
    expect('Market Value name', market[1][6], NAME)
    merrill = table(f'{work}/hostile-10.csv')
    expect('Merrill Lynch header', merrill[0][1:3], ['A,"1"', ESTATE])
    expect('Merrill Lynch lot', merrill[1][:3], ['037833100', '120', NAME])
    expect('PNC', table(f'{work}/hostile-13.csv')[0], ['037833100', '120', '20230310', '150.25000'])
    tedec = table(f'{work}/hostile-16.csv')
    expect('TEdec header', tedec[0][4], ESTATE)
    expect('TEdec lot', tedec[2], ['037833100', '120', NAME])
    onesource = table(f'{work}/hostile-102.csv')
    expect('ONESOURCE header', onesource[0][2], ESTATE)
    expect('ONESOURCE lot', onesource[1][0], '037833100')


def check_xml(work):
    converted = ET.parse(f'{work}/hostile-18.xml').getroot()
    foreign = ET.parse(f'{work}/hostile-19.xml').getroot()
    expect('note', converted.find('report/note').text, 'Held ]]> in trust\nSecond line')
    expect('name', converted.find('report').get('name'), ESTATE)
    lots = [(a, b) for a, b in zip(converted.iter('inventory'), foreign.iter('inventory'))]
    expect('inventory count', len(lots), 2)
    for a, b in lots:
        expect('inventory attributes', a.attrib, b.attrib)
    # The GBP lot: only the price attributes and the notes differ.
    a, b = lots[1]
    if a.find('notes') is not None or b.find('notes') is None:
        sys.exit('the currency notes belong to type 19 only')
    b.remove(b.find('notes'))
    expect('elements', [x.tag for x in a.iter()], [y.tag for y in b.iter()])
    differ = [x.tag for x, y in zip(a.iter(), b.iter()) if x.attrib != y.attrib]
    for tag in differ:
        if tag not in ('price', 'last', 'mean', 'close'):
            sys.exit(f'type 18 and 19 differ in {tag}')
    if 'price' not in differ and 'last' not in differ:
        sys.exit('the GBP lot\'s prices are the same in both')
    usd_a, usd_b = lots[0]
    expect('the dollar lot', ET.tostring(usd_a), ET.tostring(usd_b))


def rows(work):
    fields = {}
    for line in open(f'{work}/rows.txt', encoding='cp1252'):
        lot, _, name, n, text = line.rstrip('\n').split('\t')
        fields.setdefault(int(lot), {})[name] = text
    return fields


def slash_date(yyyymmdd):
    return f'{yyyymmdd[4:6]}/{yyyymmdd[6:8]}/{yyyymmdd[:4]}'


def check_rows(work):
    by_lot = rows(work)
    excel = table(f'{work}/3-excel.csv')
    for lot, f in by_lot.items():
        mine = [r[1:] for r in excel if r[0] == str(lot)]
        want = [[f['Shares'], f"{f['Name']} ({f['Cusip']})"],
                ['', f['Last.Date'], f['Last.High'], f['Last.Low'], f['Last.Type']],
                ['', '', '', '', '', f['Mean.Mean'], '', '', f['Price.Val']]]
        if 'Bond.Coupon' in f:
            want.append(['', f"Int: {f['Bond.Coupon']} to {f['Date.Acc']}:", '', '', '', '', f['Bond.Acc']])
        for row in want:
            if row not in mine:
                sys.exit(f'Excel (CSV) lot {lot}: {row} not among {mine}')
    merrill = table(f'{work}/10-merrill-lynch.csv')[1:]
    for row, (lot, f) in zip(merrill, sorted(by_lot.items())):
        expect(f'Merrill Lynch lot {lot}', [row[0], row[1], row[2], row[4]],
               [f['Cusip'], f['Shares'], f['Name'], f['Purch']])
    report = ET.parse(f'{work}/18-xml-report.xml').getroot()
    for inv, (lot, f) in zip(report.iter('inventory'), sorted(by_lot.items())):
        expect(f'XML lot {lot} name', inv.get('name'), f['Name'])
        expect(f'XML lot {lot} shares', float(inv.get('shares')), float(f['Shares']))
        expect(f'XML lot {lot} identifier', inv.get('identifier-original', inv.get('identifier')), f['Cusip'])
        last = inv.find('price/last')
        expect(f'XML lot {lot} last date', slash_date(last.get('date')), f['Last.Date'])
        expect(f'XML lot {lot} high', float(last.get('high')), float(f['Last.High']))
        expect(f'XML lot {lot} low', float(last.get('low')), float(f['Last.Low']))
        expect(f'XML lot {lot} type', last.get('type'), f['Last.Type'])
        expect(f'XML lot {lot} mean', float(inv.find('price/mean').get('mean')), float(f['Mean.Mean']))
        expect(f'XML lot {lot} price value', float(inv.find('price').get('value')), float(f['Price.Val']))
        bond = inv.find('bond')
        if 'Bond.Coupon' in f:
            expect(f'XML lot {lot} coupon', slash_date(bond.get('last-coupon-date')), f['Bond.Coupon'])
            expect(f'XML lot {lot} bond accrual', float(bond.get('accrual')), float(f['Bond.Acc']))
            expect(f'XML lot {lot} issue', slash_date(bond.get('issue-date')), f['Bond.Issue'])
            expect(f'XML lot {lot} maturity', slash_date(bond.get('maturity-date')), f['Bond.Maturity'])
            expect(f'XML lot {lot} rate', bond.get('rate'), f['Bond.Rate'])


{'csv': check_csv, 'xml': check_xml, 'rows': check_rows}[sys.argv[1]](sys.argv[2])
