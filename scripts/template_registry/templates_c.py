from lib import *

def inventaire_stock():
    s = Sheet("Stock", 5)
    s.title("A1", "Inventaire", 18)
    s.put("A2", "Stock cible (× seuil)"); s.put("C2", 2); s.fmt("C2", bg_color_hex="#FFF2CC", font_weight="bold", text_align="center")
    m = "Mouvements!"
    s.header(2, 0, ["Réf.", "Article", "Seuil", "Lot fournisseur", "Entrées", "Sorties", "Stock", "À commander", "État",
                    "Fournisseur", "Prix unitaire", "Valeur du stock", "Coût de la commande"])
    items = [("R-101", "Ramette A4", 20, 10, "Papeteries Martin", 4.2), ("R-102", "Stylos bleus", 50, 25, "Bureau Plus", 0.45),
             ("R-103", "Cartouches d'encre", 8, 4, "Imprim'Express", 29.9), ("R-104", "Classeurs", 15, 12, "Papeteries Martin", 2.8),
             ("R-105", "Post-it", 30, 24, "Bureau Plus", 1.1), ("R-106", "Agrafes", 10, 10, "Bureau Plus", 1.9),
             ("R-107", "Enveloppes C5", 100, 50, "Papeteries Martin", 0.08), ("R-108", "Surligneurs", 24, 12, "Bureau Plus", 0.95),
             ("R-109", "Toner laser", 4, 2, "Imprim'Express", 64), ("R-110", "Chemises cartonnées", 40, 20, "Papeteries Martin", 0.35),
             ("R-111", "Piles AA", 24, 24, "ÉlectroPro", 0.6), ("R-112", "Gel hydroalcoolique", 6, 6, "Hygiène Services", 5.5),
             ("R-113", "Essuie-tout", 12, 6, "Hygiène Services", 2.4), ("R-114", "Gobelets", 100, 50, "Hygiène Services", 0.04)]
    n0, nl = 4, 3 + len(items)
    for i, (ref, name, threshold, batch, supplier, price) in enumerate(items):
        n = n0 + i
        s.row(n - 1, 0, [ref, name, threshold, batch,
                         f'=SUMIFS({m}$D$2:$D$80,{m}$B$2:$B$80,A{n},{m}$C$2:$C$80,"Entrée")',
                         f'=SUMIFS({m}$D$2:$D$80,{m}$B$2:$B$80,A{n},{m}$C$2:$C$80,"Sortie")',
                         f"=E{n}-F{n}", f"=IF(G{n}<C{n},CEILING($C$2*C{n}-G{n},D{n}),0)",
                         f'=IF(G{n}<=0,"Rupture",IF(G{n}<C{n},"Sous le seuil","OK"))', supplier, price,
                         f"=MAX(0,G{n})*K{n}", f"=H{n}*K{n}"])
        for col in "KLM":
            s.fmt(f"{col}{n}", number_format="currency")
        s.fmt(f"I{n}", text_align="center")
    t = nl + 2
    s.put(f"A{t}", "Articles à commander"); s.put(f"D{t}", f'=COUNTIF(H{n0}:H{nl},">0")')
    s.put(f"A{t + 1}", "Articles en rupture"); s.put(f"D{t + 1}", f'=COUNTIF(I{n0}:I{nl},"Rupture")')
    s.put(f"A{t + 2}", "Valeur du stock"); s.put(f"D{t + 2}", f"=SUM(L{n0}:L{nl})"); s.fmt(f"D{t + 2}", number_format="currency")
    s.put(f"A{t + 3}", "Montant des commandes"); s.put(f"D{t + 3}", f"=SUM(M{n0}:M{nl})"); s.fmt(f"D{t + 3}", number_format="currency", font_weight="bold")
    s.put(f"A{t + 4}", "Commande par fournisseur"); s.fmt(f"A{t + 4}", font_weight="bold")
    for k, sup in enumerate(["Papeteries Martin", "Bureau Plus", "Imprim'Express", "ÉlectroPro", "Hygiène Services"]):
        r = t + 5 + k
        s.put(f"A{r}", sup); s.put(f"D{r}", f"=SUMIF(J{n0}:J{nl},A{r},M{n0}:M{nl})"); s.fmt(f"D{r}", number_format="currency")
    for r in range(t, t + 4):
        s.fmt(f"A{r}", font_weight="bold")
    rg = lambda col: f"{col}{n0}:{col}{nl}"
    s.rule("rupture", rg("I"), "eq", threshold="Rupture", bgColor="#F8CBAD", fgColor="#C00000")
    s.rule("seuil", rg("I"), "eq", threshold="Sous le seuil", bgColor="#FFE699", fgColor="#7F6000")
    s.rule("ok", rg("I"), "eq", threshold="OK", bgColor="#E2EFDA", fgColor="#375623")
    s.rule("stock-vide", rg("G"), "lt", threshold=1, bgColor="#F8CBAD", fgColor="#C00000")
    s.rule("commande", rg("H"), "gt", threshold=0, bgColor="#FFF2CC", fgColor="#7F6000")
    s.rule("valeur", rg("L"), "data_bar", barColor="#5B9BD5")
    s.set("frozen", {"rows": 3, "cols": 2})
    floating_chart(s, chart("bar", "{{sheet:0}}", f"B3:G{nl}", "B", [{"column": "G", "label": "Stock", "color": "#5B9BD5"}, {"column": "C", "label": "Seuil", "color": "#ED7D31"}], "Stock et seuil"), t - 1, 5, 560, 300)
    s.widths(A=70, B=170, C=64, D=110, E=74, F=74, G=70, H=104, I=110, J=150, K=100, L=120, M=150); s.merge("A1:D1"); s.merge("A2:B2")
    s.comment("D3", "Les commandes se passent par lots entiers de cette taille.")
    s.comment("H3", "Remonte le stock au stock cible (seuil × coefficient), arrondi au lot supérieur.")
    s.comment("E3", "Somme des entrées de la feuille Mouvements pour la référence (SOMME.SI.ENS).")
    s.valid("seuil", rg("C"), "number", min=0); s.valid("lot", rg("D"), "number", min=1); s.valid("cible", "C2", "number", min=1, max=5)
    s.money(rg("K"), rg("L"), rg("M")); s.underline(f"A{nl}:M{nl}", "medium", "#1F4E79")
    mv = Sheet("Mouvements", 2)
    mv.header(0, 0, ["Date", "Réf.", "Type", "Quantité", "Article", "Commentaire"])
    moves = [(2, "R-101", "Entrée", 40, "Livraison"), (2, "R-102", "Entrée", 100, "Livraison"), (3, "R-103", "Entrée", 10, "Livraison"),
             (3, "R-104", "Entrée", 24, "Livraison"), (4, "R-105", "Entrée", 48, "Livraison"), (4, "R-106", "Entrée", 20, "Livraison"),
             (5, "R-107", "Entrée", 300, "Livraison"), (5, "R-108", "Entrée", 36, "Livraison"), (6, "R-109", "Entrée", 6, "Livraison"),
             (6, "R-110", "Entrée", 80, "Livraison"), (6, "R-111", "Entrée", 48, "Livraison"), (7, "R-112", "Entrée", 12, "Livraison"),
             (7, "R-113", "Entrée", 24, "Livraison"), (7, "R-114", "Entrée", 200, "Livraison"),
             (9, "R-101", "Sortie", 28, "Service comptable"), (10, "R-102", "Sortie", 35, "Accueil"), (12, "R-103", "Sortie", 10, "Étage 2"),
             (13, "R-104", "Sortie", 6, "Archives"), (14, "R-105", "Sortie", 30, "Réunion"), (14, "R-106", "Sortie", 12, "Accueil"),
             (15, "R-107", "Sortie", 240, "Envoi de factures"), (16, "R-108", "Sortie", 14, "Formation"), (16, "R-109", "Sortie", 3, "Étage 1"),
             (17, "R-110", "Sortie", 36, "Archives"), (18, "R-111", "Sortie", 30, "Télécommandes"), (19, "R-112", "Sortie", 7, "Salles"),
             (20, "R-102", "Sortie", 20, "Étage 2"), (21, "R-113", "Sortie", 16, "Cuisine"), (22, "R-114", "Sortie", 120, "Cuisine"),
             (23, "R-101", "Entrée", 10, "Réassort"), (24, "R-109", "Sortie", 1, "Étage 2"), (24, "R-105", "Sortie", 4, "Accueil"),
             (27, "R-107", "Sortie", 30, "Envoi de devis"), (28, "R-112", "Sortie", 2, "Accueil"), (29, "R-114", "Sortie", 40, "Réunion"),
             (30, "R-111", "Sortie", 8, "Souris")]
    for i, (day, ref, kind, qty, note) in enumerate(moves):
        n = i + 2
        mv.row(n - 1, 0, [f"=DATE(2026,4,{day})", ref, kind, qty, f'=IFERROR(INDEX(Stock!$B$4:$B$40,MATCH(B{n},Stock!$A$4:$A$40,0)),"Référence inconnue")', note])
        mv.fmt(f"A{n}", number_format="date"); mv.fmt(f"D{n}", text_align="right")
    mv.valid("type", "C2:C80", "list", values=["Entrée", "Sortie"])
    mv.valid("quantite", "D2:D80", "number", min=1)
    mv.valid("date", "A2:A80", "date", "warn")
    mv.widths(A=100, B=80, C=90, D=90, E=180, F=170); mv.set("frozen", {"rows": 1, "cols": 0})
    mv.rule("sortie", "C2:C80", "eq", threshold="Sortie", bgColor="#FCE4D6", fgColor="#833C0B")
    mv.rule("entree", "C2:C80", "eq", threshold="Entrée", bgColor="#E2EFDA", fgColor="#375623")
    mv.rule("inconnue", "E2:E80", "eq", threshold="Référence inconnue", bgColor="#F8CBAD", fgColor="#C00000")
    mv.set("filter", {"range": {"r1": 0, "r2": len(moves), "c1": 0, "c2": 5}, "columns": {}})
    mv.comment("B1", "Référence de la feuille Stock ; l'article se remplit tout seul.")
    mv.note("H1:K3", "Une ligne par entrée ou sortie ; la feuille Stock additionne les quantités par référence (SOMME.SI.ENS).")
    return template("inventaire-stock", "Inventaire et stock", "Inventory and stock",
                    "Stock calculé d'après les entrées et sorties (SOMME.SI.ENS), orange sous le seuil et rouge en rupture, commande arrondie aux lots du fournisseur, graphique flottant du stock face au seuil.",
                    "Stock computed from goods in and out (SUMIFS), amber under the threshold and red when out, a purchase order rounded to supplier batches, a floating chart of stock and threshold.",
                    "business", "Boxes", [s, mv])

def note_de_frais():
    n_ = Sheet("Note de frais", 5)
    n_.title("A1", "Note de frais", 18)
    n_.put("A2", "Salarié"); n_.put("B2", "Camille Martin"); n_.fmt("B2", font_weight="bold")
    n_.put("A3", "Période"); n_.put("B3", "=DATE(2026,3,1)"); n_.fmt("B3", number_format="date")
    n_.put("D2", "Service"); n_.put("E2", "Conseil")
    n_.put("D3", "Véhicule (CV)"); n_.put("E3", 5); n_.fmt("E3", bg_color_hex="#FFF2CC", text_align="center")
    b = f"{q('Barèmes')}!"
    nat = f"{b}$D$2:$F$8"
    n_.header(4, 0, ["Date", "Nature", "Détail", "Km", "Montant TTC", "Plafond", "Retenu", "TVA récupérable", "Justificatif", "Remarque"])
    lines = [(3, "Repas", "Déjeuner client Arlequin", 0, 32.5, True), (5, "Hôtel", "Nuit à Grenoble", 0, 142, True),
             (5, "Déplacement", "Lyon – Grenoble aller-retour", 184, 0, True), (6, "Péage", "A43", 0, 21.4, True),
             (6, "Parking", "Gare de Grenoble", 0, 14, False), (12, "Repas", "Déjeuner d'équipe", 0, 18.9, True),
             (16, "Train", "Lyon – Paris", 0, 118, True), (17, "Hôtel", "Nuit à Paris", 0, 119, True),
             (17, "Repas", "Dîner", 0, 27, True), (19, "Déplacement", "Visite chantier Villeurbanne", 96, 0, True),
             (24, "Fournitures", "Carnets et feutres atelier", 0, 36.8, False), (27, "Parking", "Part-Dieu", 0, 9.5, True)]
    first, last = 6, 5 + len(lines)
    for i, (day, nature, detail, km, ttc, proof) in enumerate(lines):
        r = first + i
        n_.row(r - 1, 0, [f"=DATE(YEAR($B$3),MONTH($B$3),{day})", nature, detail, km, ttc,
                          f"=IFERROR(VLOOKUP(B{r},{nat},2,FALSE),0)",
                          f"=IF(D{r}>0,ROUND(D{r}*INDEX({b}$B$2:$B$6,MATCH($E$3,{b}$A$2:$A$6,1)),2),MIN(E{r},F{r}))",
                          f"=IF(D{r}>0,0,ROUND(G{r}-G{r}/(1+VLOOKUP(B{r},{nat},3,FALSE)),2))",
                          proof, f'=IF(AND(D{r}=0,E{r}>F{r}),"Plafonné",IF(I{r}=FALSE,"Justificatif manquant",""))'])
        n_.fmt(f"A{r}", number_format="date")
        for col in "EFGH":
            n_.fmt(f"{col}{r}", number_format="currency")
    t = last + 2
    n_.put(f"F{t}", "Total retenu"); n_.put(f"G{t}", f"=SUM(G{first}:G{last})"); n_.put(f"H{t}", f"=SUM(H{first}:H{last})")
    n_.put(f"F{t + 1}", "Avance reçue"); n_.put(f"G{t + 1}", 150)
    n_.put(f"F{t + 2}", "Net à rembourser"); n_.put(f"G{t + 2}", f"=G{t}-G{t + 1}")
    for r in (t, t + 1, t + 2):
        n_.fmt(f"F{r}", font_weight="bold", text_align="right"); n_.fmt(f"G{r}", number_format="currency")
    n_.fmt(f"H{t}", number_format="currency"); n_.fmt(f"G{t + 2}", number_format="currency", font_weight="bold", bg_color_hex="#DDEBF7")
    n_.put(f"A{t}", "Lignes plafonnées"); n_.put(f"C{t}", f'=COUNTIF(J{first}:J{last},"Plafonné")')
    n_.put(f"A{t + 1}", "Justificatifs manquants"); n_.put(f"C{t + 1}", f"=COUNTIF(I{first}:I{last},FALSE)")
    n_.put(f"A{t + 2}", "Kilomètres"); n_.put(f"C{t + 2}", f"=SUM(D{first}:D{last})")
    n_.header(4, 11, ["Par nature", "Retenu"])
    for k, nature in enumerate(["Repas", "Hôtel", "Déplacement", "Train", "Péage", "Parking", "Fournitures"]):
        r = 6 + k
        n_.row(r - 1, 11, [nature, f"=SUMIF($B${first}:$B${last},L{r},$G${first}:$G${last})"]); n_.fmt(f"M{r}", number_format="currency")
    sig = t + 4
    n_.put(f"A{sig}", "Signature du salarié"); n_.put(f"F{sig}", "Visa du responsable")
    n_.put(f"A{sig + 1}", '="Le "&DAY(EOMONTH(B3,0))&"/"&TEXT(MONTH(B3),"00")&"/"&YEAR(B3)'); n_.fmt(f"A{sig + 1}", color_hex="#595959")
    n_.merge("A1:E1"); n_.merge(f"A{sig + 1}:D{sig + 3}"); n_.merge(f"F{sig + 1}:J{sig + 3}")
    box = {"style": "thin", "color": "#7F7F7F"}
    borders = {}
    for (c1, c2) in ((0, 3), (5, 9)):
        for c in range(c1, c2 + 1):
            borders[f"{sig},{c}"] = {"bottom": box}
            borders[f"{sig + 3 - 1},{c}"] = {"bottom": box}
    n_.set("borders", borders)
    n_.set("checkboxes", {f"{r},8": True for r in range(first - 1, last)})
    n_.widths(A=100, B=110, C=210, D=60, E=110, F=110, G=110, H=120, I=90, J=160, L=110, M=100)
    n_.set("layout", {"colWidths": json.loads(n_.settings["layout"])["colWidths"], "rowHeights": {"0": 34, str(sig): 30}})
    n_.valid("nature", f"B{first}:B40", "list", values=["Repas", "Hôtel", "Déplacement", "Train", "Péage", "Parking", "Fournitures"])
    n_.valid("cv", "E3", "number", min=3, max=12)
    n_.valid("km", f"D{first}:D40", "number", min=0, max=2000)
    n_.rule("plafonne", f"J{first}:J40", "eq", threshold="Plafonné", bgColor="#FFE699", fgColor="#7F6000")
    n_.rule("justificatif", f"J{first}:J40", "eq", threshold="Justificatif manquant", bgColor="#F8CBAD", fgColor="#C00000")
    n_.rule("nature", "M6:M12", "data_bar", barColor="#5B9BD5")
    n_.comment("G5", "Montant remboursé : indemnité kilométrique, ou dépense dans la limite du plafond.")
    n_.comment("E3", "Puissance fiscale du véhicule : choisit la ligne du barème kilométrique.")
    n_.money(f"E{first}:H{last}", f"G{t}:H{t + 2}", "M6:M12")
    r_ = Sheet("Barèmes", 3)
    r_.header(0, 0, ["CV", "€/km"])
    for i, (cv, rate) in enumerate([(3, 0.529), (4, 0.606), (5, 0.636), (6, 0.665), (7, 0.697)]):
        r_.row(1 + i, 0, [cv, rate])
    r_.header(0, 3, ["Nature", "Plafond", "Taux TVA"])
    for i, (nature, cap, vat) in enumerate([("Repas", 25, 0.1), ("Hôtel", 120, 0.1), ("Déplacement", 1000, 0), ("Train", 300, 0.1),
                                            ("Péage", 100, 0.2), ("Parking", 40, 0.2), ("Fournitures", 80, 0.2)]):
        r_.row(1 + i, 3, [nature, cap, vat])
        r_.fmt(f"E{2 + i}", number_format="currency"); r_.fmt(f"F{2 + i}", number_format="percent")
    r_.widths(A=60, B=80, D=130, E=90, F=90); r_.money("B2:B6", decimals=3)
    r_.comment("B1", "Barème kilométrique par puissance fiscale, en euros par kilomètre.")
    r_.note("A11:F13", "Barème kilométrique par puissance fiscale, puis plafonds de l'entreprise et taux de TVA par nature de dépense.")
    r_.valid("plafonds", "E2:E20", "number", min=0)
    r_.rule("tva", "F2:F20", "gt", threshold=0.15, bgColor="#DDEBF7", fgColor="#1F4E79")
    return template("note-de-frais", "Note de frais", "Expense report",
                    "Note de frais : indemnités kilométriques selon la puissance du véhicule, TVA récupérable, plafonds de l'entreprise appliqués et signalés, totaux et zone de signature ; la seconde feuille porte les barèmes.",
                    "An expense report: mileage rates by vehicle, recoverable VAT, company caps applied and flagged, totals and signature area; the second sheet holds the rate tables.",
                    "business", "Receipt", [n_, r_])

def organisation_mariage():
    m = Sheet("Mariage", 8)
    m.title("A1", "Notre mariage", 18)
    m.put("A2", "Date"); m.put("B2", "=DATE({{day:+188}})"); m.fmt("B2", number_format="date", font_weight="bold", bg_color_hex="#FFF2CC")
    m.put("A3", "Jours restants"); m.put("B3", "=MAX(0,B2-TODAY())"); m.fmt("B3", font_weight="bold")
    m.put("C3", '=IF(B3=0,"C\'est le grand jour (ou c\'est fait) !","Encore "&B3&" jours, "&COUNTIF(E6:E17,"<>Faite")&" étapes à boucler")'); m.fmt("C3", font_style="italic")
    m.header(4, 0, ["Étape", "Mois avant", "Date limite", "Faite", "État"])
    steps = [("Fixer le budget", 14, True), ("Réserver la salle", 12, True), ("Choisir le traiteur", 10, True), ("Réserver le photographe", 9, True),
             ("Envoyer les faire-part « save the date »", 8, True), ("Choisir les tenues", 7, False), ("Réserver la musique", 6, False),
             ("Commander les fleurs", 4, False), ("Envoyer les faire-part", 4, False), ("Essayage de la tenue", 2, False),
             ("Plan de table", 1, False), ("Confirmer les prestataires", 0.5, False)]
    for i, (step, months, done) in enumerate(steps):
        n = 6 + i
        m.row(n - 1, 0, [step, months, f"=IF(B{n}<1,$B$2-ROUND(B{n}*30,0),EDATE($B$2,-B{n}))", done,
                         f'=IF(D{n},"Faite",IF(TODAY()>C{n},"En retard",IF(C{n}-TODAY()<=30,"Bientôt","À faire")))'])
        m.fmt(f"C{n}", number_format="date"); m.fmt(f"E{n}", text_align="center")
    I = q("Invités") + "!"
    summary = [("Invités", f'=COUNTA({I}A2:A40)'), ("Réponses oui", f'=COUNTIF({I}C2:C40,"Oui")'),
               ("En attente", f'=COUNTIF({I}C2:C40,"En attente")'), ("Couverts confirmés", f'=SUMIFS({I}F2:F40,{I}C2:C40,"Oui")'),
               ("Couverts végétariens", f'=SUMIFS({I}F2:F40,{I}E2:E40,"Végétarien",{I}C2:C40,"Oui")'),
               ("Budget prévu", "=Budget!B11"), ("Engagé", "=Budget!C11"), ("Reste à payer", "=Budget!E11")]
    m.header(18, 0, ["En bref", "Valeur"])
    for i, (label, formula) in enumerate(summary):
        m.row(19 + i, 0, [label, formula])
        if i >= 5:
            m.fmt(f"B{20 + i}", number_format="currency")
    m.fmt("A27", font_weight="bold"); m.fmt("B27", font_weight="bold")
    m.set("checkboxes", {f"{r},3": True for r in range(5, 5 + len(steps))})
    m.widths(A=270, B=100, C=110, D=70, E=100); m.merge("A1:C1"); m.merge("C3:E3")
    m.comment("B2", "Date du mariage : le rétroplanning se recalcule (MOIS.DECALER).")
    m.comment("B5", "Nombre de mois avant le mariage ; 0,5 pour deux semaines.")
    m.rule("retard", "E6:E17", "eq", threshold="En retard", bgColor="#F8CBAD", fgColor="#C00000")
    m.rule("bientot", "E6:E17", "eq", threshold="Bientôt", bgColor="#FFF2CC", fgColor="#7F6000")
    m.rule("faite", "E6:E17", "eq", threshold="Faite", bgColor="#E2EFDA", fgColor="#375623")
    m.valid("mois", "B6:B17", "number", min=0, max=24); m.money("B25:B27")
    m.valid("date", "B2", "date")

    i_ = Sheet("Invités", 6)
    i_.header(0, 0, ["Nom", "Côté", "Réponse", "Table", "Régime", "Couverts"])
    guests = [("Famille Durand", "Marié", "Oui", 1, "Standard", 4), ("Sophie Leroy", "Mariée", "Oui", 2, "Végétarien", 1),
              ("Hugo Petit", "Marié", "En attente", 3, "Standard", 2), ("Inès Moreau", "Mariée", "Oui", 2, "Sans gluten", 1),
              ("Famille Bernard", "Mariée", "Non", 0, "Standard", 0), ("Lucas Roux", "Marié", "Oui", 3, "Végétarien", 2),
              ("Camille et Noé Garnier", "Mariée", "Oui", 4, "Standard", 2), ("Famille Lambert", "Marié", "Oui", 1, "Standard", 5),
              ("Jade Fontaine", "Mariée", "En attente", 4, "Végétarien", 1), ("Tom Chevalier", "Marié", "Oui", 3, "Standard", 1),
              ("Famille Robin", "Mariée", "Oui", 5, "Standard", 3), ("Léon Mercier", "Marié", "Non", 0, "Standard", 0),
              ("Anaïs Blanc", "Mariée", "Oui", 2, "Sans gluten", 2), ("Famille Gauthier", "Marié", "Oui", 5, "Standard", 4),
              ("Manon Perrin", "Mariée", "Oui", 4, "Végétarien", 1), ("Raphaël Morel", "Marié", "En attente", 3, "Standard", 2)]
    for i, g in enumerate(guests):
        i_.row(1 + i, 0, list(g))
    i_.header(0, 7, ["Table", "Couverts"])
    for t in range(1, 6):
        i_.row(t, 7, [t, f'=SUMIFS($F$2:$F$40,$D$2:$D$40,H{t + 1},$C$2:$C$40,"Oui")'])
    i_.header(7, 7, ["Régime", "Couverts"])
    for k, diet in enumerate(["Standard", "Végétarien", "Sans gluten"]):
        i_.row(8 + k, 7, [diet, f'=SUMIFS($F$2:$F$40,$E$2:$E$40,H{9 + k},$C$2:$C$40,"Oui")'])
    i_.put("H13", "Total"); i_.put("I13", "=SUM(I9:I11)"); i_.fmt("H13", font_weight="bold"); i_.fmt("I13", font_weight="bold")
    i_.widths(A=200, B=80, C=100, D=60, E=110, F=80, H=110, I=90)
    i_.rule("oui", "C2:C40", "eq", threshold="Oui", bgColor="#E2EFDA", fgColor="#375623")
    i_.rule("non", "C2:C40", "eq", threshold="Non", bgColor="#F8CBAD", fgColor="#C00000")
    i_.rule("attente", "C2:C40", "eq", threshold="En attente", bgColor="#FFF2CC", fgColor="#7F6000")
    i_.rule("table", "I2:I6", "gt", threshold=8, bgColor="#F8CBAD", fgColor="#C00000")
    i_.set("frozen", {"rows": 1, "cols": 1})
    i_.set("filter", {"range": {"r1": 0, "r2": len(guests), "c1": 0, "c2": 5}, "columns": {}})
    i_.valid("reponse", "C2:C40", "list", values=["Oui", "Non", "En attente"])
    i_.valid("regime", "E2:E40", "list", "warn", values=["Standard", "Végétarien", "Sans gluten"])
    i_.valid("couverts", "F2:F40", "number", min=0, max=12)
    i_.comment("H1", "Couverts confirmés par table ; rouge au-delà de huit places.")

    b = Sheet("Budget", 3)
    b.header(0, 0, ["Poste", "Prévu", "Engagé", "Payé", "Reste à payer", "Écart au prévu"])
    posts = [("Salle", 4500, 4500, 1500), ("Traiteur", 6000, 5800, 2000), ("Tenues", 2200, 1900, 1900), ("Photographe", 1500, 1400, 400),
             ("Fleurs", 800, 0, 0), ("Musique", 1200, 1100, 300), ("Faire-part", 400, 380, 380), ("Alliances", 1600, 1750, 1750), ("Voyage de noces", 3500, 0, 0)]
    for i, (post, planned, committed, paid) in enumerate(posts):
        n = i + 2
        b.row(n - 1, 0, [post, planned, committed, paid, f"=C{n}-D{n}", f"=B{n}-C{n}"])
    b.put("A11", "Total")
    for col in "BCDEF":
        b.put(f"{col}11", f"=SUM({col}2:{col}10)"); b.fmt(f"{col}11", font_weight="bold")
    b.fmt("A11", font_weight="bold")
    b.widths(A=160, B=100, C=100, D=100, E=120, F=120); b.money("B2:F11")
    for r in range(2, 12):
        for col in "BCDEF":
            b.fmt(f"{col}{r}", number_format="currency")
    b.rule("reste", "E2:E10", "data_bar", barColor="#ED7D31")
    b.rule("depassement", "F2:F10", "lt", threshold=0, bgColor="#F8CBAD", fgColor="#C00000")
    b.comment("E1", "Engagé moins déjà payé.")
    b.comment("F1", "Négatif quand l'engagement dépasse le prévu.")
    b.valid("montants", "B2:D10", "number", min=0)
    b.underline("A11:F11", "medium", "#1F4E79", "top")
    g = chart_sheet("Graphique", 2, chart("bar", "{{sheet:2}}", "A1:D10", "A",
                                          [{"column": "B", "label": "Prévu"}, {"column": "C", "label": "Engagé"}, {"column": "D", "label": "Payé"}],
                                          "Budget du mariage"))
    i_.note("H15:I18", "Couverts : nombre de personnes de l'invitation ; seules les réponses « Oui » comptent.")
    b.note("A13:F14", "Reste à payer = engagé − payé ; l'écart au prévu devient rouge quand l'engagement le dépasse.")
    return template("organisation-mariage", "Organisation d'un mariage", "Wedding planner",
                    "Compte à rebours, rétroplanning daté (MOIS.DECALER) avec retards signalés, invités et réponses, couverts par table et par régime, budget prévu, engagé et restant ; le graphique reprend le budget.",
                    "Countdown, a backward-dated timeline (EDATE) with delays flagged, guests and replies, covers per table and diet, planned, committed and outstanding budget; the chart draws the budget.",
                    "personal", "Heart", [m, i_, b, g])

def planning_conges():
    p = Sheet("Planning", 6)
    p.title("A1", "Planning de mars 2026")
    p.put("A2", "Effectif minimum"); p.put("B2", 3)
    days = 31
    p.header(2, 0, ["Salarié", "Droits CP"] + [f"=DATE(2026,3,{d + 1})" for d in range(days)] + ["CP pris", "RTT pris", "Maladie", "Solde CP", "Absences"])
    for d in range(days):
        p.fmt(addr(2, 2 + d), number_format="date")
    people = [("Anna", 25), ("Bilal", 25), ("Claire", 22), ("David", 25), ("Emma", 18)]
    absences = {0: {5: "CP", 6: "CP", 7: "CP", 20: "RTT"}, 1: {12: "M", 13: "M"}, 2: {16: "CP", 17: "CP", 18: "CP", 19: "CP", 20: "CP"},
                3: {2: "RTT", 26: "CP", 27: "CP"}, 4: {9: "RTT", 19: "CP", 20: "CP"}}
    first, last = col_letters(2), col_letters(1 + days)
    cp, rtt, sick, balance, total = (col_letters(2 + days + k) for k in range(5))
    for i, (name, rights) in enumerate(people):
        r = 3 + i
        n = r + 1
        p.put(f"A{n}", name); p.put(f"B{n}", rights)
        for d, code in absences[i].items():
            p.put(addr(r, 2 + d), code)
        p.put(f"{cp}{n}", f'=COUNTIF({first}{n}:{last}{n},"CP")')
        p.put(f"{rtt}{n}", f'=COUNTIF({first}{n}:{last}{n},"RTT")')
        p.put(f"{sick}{n}", f'=COUNTIF({first}{n}:{last}{n},"M")')
        p.put(f"{balance}{n}", f"=B{n}-{cp}{n}")
        p.put(f"{total}{n}", f"={cp}{n}+{rtt}{n}+{sick}{n}")
    p.put("A10", "Présents"); p.put("A11", "Alerte")
    for d in range(days):
        col = col_letters(2 + d)
        p.put(f"{col}10", f"=ROWS($A$4:$A$8)-COUNTA({col}4:{col}8)")
        p.put(f"{col}11", f'=IF(WEEKDAY({col}3,2)>5,"",IF({col}10<$B$2,"!",""))')
    p.put("A12", "Absents"); p.put("A13", "Jour")
    for d in range(days):
        col = col_letters(2 + d)
        p.put(f"{col}12", f"=COUNTA({col}4:{col}8)"); p.fmt(f"{col}12", text_align="center")
        p.put(f"{col}13", f'=MID("LMMJVSD",WEEKDAY({col}3,2),1)'); p.fmt(f"{col}13", text_align="center", color_hex="#7F7F7F")
    p.header(2, 2 + days + 5, ["Jours présents"])
    for i in range(len(people)):
        n = 4 + i
        p.put(f"{col_letters(2 + days + 5)}{n}", f"=NETWORKDAYS($C$3,${last}$3)-{total}{n}")
    p.set("cond_format", [
        {"id": "cp", "range": {"r1": 3, "r2": 7, "c1": 2, "c2": 1 + days}, "op": "eq", "threshold": "CP", "bgColor": "#9BC2E6", "fgColor": "#1F4E79"},
        {"id": "rtt", "range": {"r1": 3, "r2": 7, "c1": 2, "c2": 1 + days}, "op": "eq", "threshold": "RTT", "bgColor": "#C6E0B4", "fgColor": "#375623"},
        {"id": "maladie", "range": {"r1": 3, "r2": 7, "c1": 2, "c2": 1 + days}, "op": "eq", "threshold": "M", "bgColor": "#F8CBAD", "fgColor": "#833C0B"},
        {"id": "effectif", "range": {"r1": 9, "r2": 9, "c1": 2, "c2": 1 + days}, "op": "lt", "threshold": 3, "bgColor": "#FF0000", "fgColor": "#FFFFFF"},
        {"id": "samedi", "range": {"r1": 12, "r2": 12, "c1": 2, "c2": 1 + days}, "op": "eq", "threshold": "S", "bgColor": "#E7E6E6"},
        {"id": "dimanche", "range": {"r1": 12, "r2": 12, "c1": 2, "c2": 1 + days}, "op": "eq", "threshold": "D", "bgColor": "#E7E6E6"},
        {"id": "absents", "range": {"r1": 11, "r2": 11, "c1": 2, "c2": 1 + days}, "op": "color_scale", "scaleMin": "#FFFFFF", "scaleMax": "#9BC2E6"}])
    p.set("frozen", {"rows": 3, "cols": 2})
    p.set("layout", {"colWidths": {str(c): 44 for c in range(2, 2 + days)}, "rowHeights": {}})
    p.set("comments", {"1,1": "En dessous, la ligne Alerte signale le jour ouvré."})
    g = chart_sheet("Graphique", 2, chart("bar", "{{sheet:0}}", f"A3:{balance}8", "A",
                                          [{"column": cp, "label": "CP pris"}, {"column": balance, "label": "Solde CP"}],
                                          "Congés pris et solde"))
    p.merge("A1:H1"); p.widths(A=110, B=80)
    p.valid("absences", f"C4:{last}8", "list", "warn", values=["CP", "RTT", "M"])
    p.valid("minimum", "B2", "number", min=0, max=5)
    p.rule("alerte", f"C11:{last}11", "eq", threshold="!", bgColor="#FF0000", fgColor="#FFFFFF")
    p.rule("solde", f"{balance}4:{balance}8", "data_bar", barColor="#70AD47")
    p.comment("C3", "Codes : CP congés payés, RTT, M maladie.")
    p.underline(f"A8:{total}8")
    p.set("number_styles", {f"2,{c}": {"date": "medium"} for c in range(2, 2 + days)})
    return template("planning-conges", "Planning d'équipe et congés", "Team schedule and leave",
                    "Grille du mois où chaque type d'absence a sa couleur, présence quotidienne avec alerte sous l'effectif minimum et soldes de congés ; le graphique montre congés pris et solde par personne.",
                    "A month grid where each absence kind has its colour, daily attendance with an alert under minimum staffing and leave balances; the chart shows leave taken and balance per person.",
                    "business", "Users", [p, g])
