# Writes transport.xls, an Excel 97-2003 workbook of the transport layout that the supplier workbook
# import test reads: python3 make_transport_xls.py (needs python3-xlwt). The date column holds real
# date cells, as Excel saves them; the other columns texts and numbers.
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Livraisons")
dates = xlwt.easyxf(num_format_str="DD/MM/YYYY")
titles = ["N° dossier", "Facture", "Date", "Fournisseur", "Stock", "Camion", "Chauffeur", "Règlement",
          "Dépôt", "Article", "", "Qté", "PU", "HT", "TVA", "TTC", "Remise", "Mois", "Année"]
for c, t in enumerate(titles):
    sheet.write(0, c, t)
rows = [
    ["1", "XLS-1", datetime.date(2026, 3, 2), "F0001", 1, "00123-116-19", "Karim", "Espèces",
     "Dépôt central", "CR30", None, 3, 25, 75, 14.25, 89.25, 0, 3, 2026],
    ["2", "XLS-2", datetime.date(2026, 3, 9), "F0002", 0, "00777-116-19", "Samir", "A terme",
     "Dépôt Alger", "CIM", None, 10, 12.5, 125, 11.25, 136.25, 0, 3, 2026],
]
for r, row in enumerate(rows, 1):
    for c, v in enumerate(row):
        if v is None:
            continue
        if isinstance(v, datetime.date):
            sheet.write(r, c, v, dates)
        else:
            sheet.write(r, c, v)
book.save("transport.xls")
