from lib import *

def calendrier_annuel():
    c = Sheet("Calendrier", 6)
    c.title("A1", "Calendrier annuel")
    c.put("A2", "Année"); c.put("B2", 2026); c.fmt("B2", font_weight="bold")
    c.header(3, 0, ["Mois", "Premier jour", "Dernier jour", "Jours", "Jours ouvrés", "Week-ends", "Fériés", "Événements"])
    months = ["Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre", "Octobre", "Novembre", "Décembre"]
    hol = f"{q('Jours fériés')}!$B$2:$B$12"
    for i, m in enumerate(months):
        n = 5 + i
        c.row(n - 1, 0, [m, f"=DATE($B$2,{i + 1},1)", f"=EOMONTH(B{n},0)", f"=DAY(C{n})",
                         f"=NETWORKDAYS(B{n},C{n},{hol})", f"=D{n}-NETWORKDAYS(B{n},C{n})",
                         f'=COUNTIFS({hol},">="&B{n},{hol},"<="&C{n})',
                         f'=COUNTIFS({q("Événements")}!$A$2:$A$20,">="&B{n},{q("Événements")}!$A$2:$A$20,"<="&C{n})'])
        c.fmt(f"B{n}", number_format="date"); c.fmt(f"C{n}", number_format="date")
    c.put("A17", "Total"); c.fmt("A17", font_weight="bold")
    for col in "DEFGH":
        c.put(f"{col}17", f"=SUM({col}5:{col}16)")
    c.put("A19", "Ponts possibles")
    c.put("B19", f'=COUNTIF({q("Jours fériés")}!$C$2:$C$12,"Pont possible")')
    c.set("cond_format", [{"id": "feries", "range": {"r1": 4, "r2": 15, "c1": 6, "c2": 6}, "op": "gt", "threshold": 0, "bgColor": "#FCE4D6", "fgColor": "#833C0B"}])
    c.set("frozen", {"rows": 4, "cols": 1})
    c.set("number_styles", {f"{r},{k}": {"date": "long"} for r in range(4, 16) for k in (1, 2)})
    j = Sheet("Jours fériés", 1)
    j.header(0, 0, ["Jour férié", "Date", "Pont"])
    y = "Calendrier!$B$2"
    feries = [("Jour de l'an", f"=DATE({y},1,1)"), ("Lundi de Pâques", "=E16+1"), ("Fête du travail", f"=DATE({y},5,1)"),
              ("Victoire 1945", f"=DATE({y},5,8)"), ("Ascension", "=E16+39"), ("Lundi de Pentecôte", "=E16+50"),
              ("Fête nationale", f"=DATE({y},7,14)"), ("Assomption", f"=DATE({y},8,15)"), ("Toussaint", f"=DATE({y},11,1)"),
              ("Armistice", f"=DATE({y},11,11)"), ("Noël", f"=DATE({y},12,25)")]
    for i, (name, formula) in enumerate(feries):
        n = i + 2
        j.row(1 + i, 0, [name, formula, f'=IF(OR(WEEKDAY(B{n},2)=2,WEEKDAY(B{n},2)=4),"Pont possible","")'])
        j.fmt(f"B{n}", number_format="date")
    # Easter Sunday by the anonymous Gregorian algorithm, one step per cell.
    steps = [("a", f"=MOD({y},19)"), ("b", f"=INT({y}/100)"), ("c", f"=MOD({y},100)"), ("d", "=INT(E3/4)"),
             ("e", "=MOD(E3,4)"), ("f", "=INT((E3+8)/25)"), ("g", "=INT((E3-E7+1)/3)"), ("h", "=MOD(19*E2+E3-E5-E8+15,30)"),
             ("i", "=INT(E4/4)"), ("k", "=MOD(E4,4)"), ("l", "=MOD(32+2*E6+2*E10-E9-E11,7)"), ("m", "=INT((E2+11*E9+22*E12)/451)"),
             ("mois", "=INT((E9+E12-7*E13+114)/31)"), ("jour", "=MOD(E9+E12-7*E13+114,31)+1"), ("Pâques", f"=DATE({y},E14,E15)")]
    j.header(0, 3, ["Calcul de Pâques", ""])
    for i, (name, formula) in enumerate(steps):
        j.row(1 + i, 3, [name, formula])
    j.fmt("E16", number_format="date", font_weight="bold")
    e = Sheet("Événements", 4)
    e.header(0, 0, ["Date", "Événement", "Type", "Dans (jours)"])
    evs = [("=DATE(Calendrier!$B$2,2,14)", "Anniversaire de Jeanne", "Anniversaire"),
           ("=DATE(Calendrier!$B$2,4,18)", "Vacances de printemps", "Vacances"),
           ("=DATE(Calendrier!$B$2,6,21)", "Fête de la musique", "Sortie"),
           ("=DATE(Calendrier!$B$2,10,3)", "Mariage de Paul", "Famille")]
    for i, (d, name, kind) in enumerate(evs):
        n = i + 2
        e.row(n - 1, 0, [d, name, kind, f"=A{n}-TODAY()"]); e.fmt(f"A{n}", number_format="date")
    e.put("A8", "Prochain"); e.put("B8", '=IFERROR(INDEX(SORT(FILTER(B2:B5,D2:D5>=0),1,1),1),"Aucun")')
    return template("calendrier-annuel", "Calendrier annuel", "Yearly calendar",
                    "Douze mois recalculés d'après l'année : jours ouvrés, week-ends, jours fériés français (Pâques compris), ponts possibles et événements de chaque mois.",
                    "Twelve months recomputed from the year: working days, weekends, French public holidays (Easter included), possible bridge days and the events of each month.",
                    "productivity", "CalendarDays", [c, j, e], featured=True)

def suivi_habitudes():
    h = Sheet("Habitudes", 7)
    h.title("A1", "Suivi d'habitudes — deux semaines")
    days = 14
    h.header(2, 0, ["Habitude", "Objectif"] + [str(d + 1) for d in range(days)] + ["Tenus", "Atteint", "Série max"])
    habits = [("Marcher 30 min", 10, [1,1,0,1,1,1,0,1,1,1,1,0,1,1]), ("Lire 20 pages", 8, [1,0,1,1,0,1,1,0,0,1,1,1,0,1]),
              ("Boire 1,5 L d'eau", 12, [1,1,1,1,1,0,1,1,1,1,1,1,1,0]), ("Se coucher avant 23 h", 9, [0,1,1,0,1,1,1,0,1,0,1,1,1,1])]
    first_day, last_day = col_letters(2), col_letters(1 + days)
    kept, reached, best = col_letters(2 + days), col_letters(3 + days), col_letters(4 + days)
    for i, (name, goal, ticks) in enumerate(habits):
        r = 3 + i
        n = r + 1
        h.put(f"A{n}", name); h.put(f"B{n}", goal)
        for d, t in enumerate(ticks):
            h.put(addr(r, 2 + d), bool(t))
        h.put(f"{kept}{n}", f"=COUNTIF({first_day}{n}:{last_day}{n},TRUE)")
        h.put(f"{reached}{n}", f'=IF({kept}{n}>=B{n},"Oui","Non")')
        # Running streaks, in hidden rows below the grid.
        sr = 12 + i
        for d in range(days):
            col = col_letters(2 + d)
            prev = "0" if d == 0 else f"{col_letters(1 + d)}{sr + 1}"
            h.put(f"{col}{sr + 1}", f"=IF({col}{n},{prev}+1,0)")
        h.put(f"A{sr + 1}", f"Série — {name}")
        h.put(f"{best}{n}", f"=MAX({first_day}{sr + 1}:{last_day}{sr + 1})")
    h.put("A9", "Meilleur jour"); h.put("B9", f"=INDEX({first_day}3:{last_day}3,MATCH(MAX({first_day}10:{last_day}10),{first_day}10:{last_day}10,0))")
    h.put("A10", "Réussites par jour")
    for d in range(days):
        col = col_letters(2 + d)
        h.put(f"{col}10", f"=COUNTIF({col}4:{col}7,TRUE)")
    h.put("A11", "Conseil"); h.put("B11", f'=IF(COUNTIF({reached}4:{reached}7,"Oui")=4,"Bravo, tous les objectifs sont atteints !","Concentrez-vous sur une habitude à la fois.")')
    h.set("checkboxes", {f"{r},{c}": True for r in range(3, 7) for c in range(2, 2 + days)})
    h.set("hidden_rows", {str(r): True for r in range(12, 16)})
    h.set("cond_format", [{"id": "chaleur", "range": {"r1": 9, "r2": 9, "c1": 2, "c2": 1 + days}, "op": "color_scale", "scaleMin": "#FFFFFF", "scaleMax": "#63BE7B"}])
    h.set("layout", {"colWidths": {"0": 170, **{str(c): 32 for c in range(2, 2 + days)}}, "rowHeights": {}})
    g = chart_sheet("Graphique", 2, chart("bar", "{{sheet:0}}", f"A3:{kept}7", "A",
                                          [{"column": kept, "label": "Jours tenus"}, {"column": "B", "label": "Objectif"}],
                                          "Jours tenus et objectifs"))
    return template("suivi-habitudes", "Suivi d'habitudes", "Habit tracker",
                    "Grille de cases à cocher sur deux semaines, carte de chaleur des meilleurs jours, plus longue série de chaque habitude (calculée dans des lignes masquées), objectifs atteints et un conseil ; le graphique compare jours tenus et objectifs.",
                    "A two-week grid of check boxes, a heat map of the best days, each habit's longest streak (worked out in hidden rows), goals reached and a tip; the chart compares days kept and goals.",
                    "personal", "CalendarCheck", [h, g])

def taches_priorites():
    p = Sheet("Priorités", 2)
    p.title("A1", "Matrice urgent / important")
    p.put("A2", "Urgent sous (jours)"); p.put("B2", 3)
    t = f"{q('Tâches')}!"
    p.header(3, 0, ["", "Urgent", "Pas urgent"])
    p.row(4, 0, ["Important", f'=COUNTIFS({t}$G$2:$G$11,"Faire maintenant")', f'=COUNTIFS({t}$G$2:$G$11,"Planifier")'])
    p.row(5, 0, ["Pas important", f'=COUNTIFS({t}$G$2:$G$11,"Déléguer")', f'=COUNTIFS({t}$G$2:$G$11,"Abandonner")'])
    p.put("A8", "Ma journée"); p.fmt("A8", font_weight="bold")
    p.put("B8", f'=IFERROR(TEXTJOIN(", ",TRUE,TAKE(SORTBY(FILTER({t}A2:A11,{t}G2:G11="Faire maintenant"),FILTER({t}C2:C11,{t}G2:G11="Faire maintenant"),1),3)),"Rien d\'urgent")')
    p.put("A9", "En retard"); p.put("B9", f'=COUNTIFS({t}$F$2:$F$11,"<0",{t}$E$2:$E$11,FALSE)')
    p.header(10, 0, ["Domaine", "Tâches", "Faites", "Avancement"])
    for i, area in enumerate(["Travail", "Maison", "Personnel"]):
        n = 12 + i
        p.row(n - 1, 0, [area, f'=COUNTIF({t}$B$2:$B$11,A{n})', f'=COUNTIFS({t}$B$2:$B$11,A{n},{t}$E$2:$E$11,TRUE)', f"=IFERROR(C{n}/B{n},0)"])
        p.fmt(f"D{n}", number_format="percent")
    p.set("cond_format", [{"id": "avancement", "range": {"r1": 11, "r2": 13, "c1": 3, "c2": 3}, "op": "data_bar", "barColor": "#5B9BD5"}])
    k = Sheet("Tâches", 6)
    k.header(0, 0, ["Tâche", "Domaine", "Échéance", "Important", "Faite", "Jours restants", "Quadrant"])
    tasks = [("Rapport trimestriel", "Travail", 2, True, False), ("Réserver le garagiste", "Maison", 1, False, False),
             ("Préparer la réunion", "Travail", 5, True, False), ("Trier les photos", "Personnel", 30, False, False),
             ("Déclaration d'impôts", "Personnel", 10, True, False), ("Répondre aux courriels", "Travail", 0, False, True),
             ("Changer les ampoules", "Maison", 14, False, False), ("Bilan de santé", "Personnel", 20, True, False)]
    for i, (name, area, due, important, done) in enumerate(tasks):
        n = i + 2
        k.row(n - 1, 0, [name, area, f"=TODAY()+{due}", important, done, f"=C{n}-TODAY()",
                         f'=IF(E{n},"Faite",IF(D{n},IF(F{n}<={q("Priorités")}!$B$2,"Faire maintenant","Planifier"),IF(F{n}<={q("Priorités")}!$B$2,"Déléguer","Abandonner")))'])
        k.fmt(f"C{n}", number_format="date")
    k.set("checkboxes", {f"{r},{c}": True for r in range(1, 9) for c in (3, 4)})
    k.set("cond_format", [{"id": "retard", "range": {"r1": 1, "r2": 10, "c1": 5, "c2": 5}, "op": "lt", "threshold": 0, "bgColor": "#F8CBAD", "fgColor": "#C00000"}])
    k.set("validation", [{"id": "domaines", "range": {"r1": 1, "r2": 10, "c1": 1, "c2": 1}, "type": "list", "mode": "reject", "values": ["Travail", "Maison", "Personnel"]}])
    k.set("filter", {"range": {"r1": 0, "r2": 8, "c1": 0, "c2": 6}, "columns": {}})
    return template("taches-priorites", "Tâches et priorités", "Tasks and priorities",
                    "Matrice urgent / important remplie d'après les échéances, liste « ma journée » construite avec FILTER et SORTBY, retards en rouge, avancement par domaine et un seuil d'urgence réglable.",
                    "An urgent / important matrix filled from due dates, a \"my day\" list built with FILTER and SORTBY, delays in red, progress by area and one urgency threshold.",
                    "productivity", "ListTodo", [p, k])

def epargne_dettes():
    e = Sheet("Épargne", 4)
    e.title("A1", "Objectifs d'épargne")
    e.header(2, 0, ["Objectif", "Montant visé", "Déjà épargné", "Mois", "Taux annuel", "Épargne mensuelle", "Durée à 150 €/mois"])
    goals = [("Fonds d'urgence", 6000, 1500, 18, 0.03), ("Vacances", 2500, 400, 10, 0.02), ("Voiture", 9000, 2000, 36, 0.025)]
    for i, (name, target, saved, months, rate) in enumerate(goals):
        n = 4 + i
        e.row(n - 1, 0, [name, target, saved, months, rate, f"=ROUND(-PMT(E{n}/12,D{n},-C{n},B{n}),2)", f"=ROUNDUP(NPER(E{n}/12,-150,-C{n},B{n}),0)"])
        for col in "BCF":
            e.fmt(f"{col}{n}", number_format="currency")
        e.fmt(f"E{n}", number_format="percent")
    e.put("A8", "Total mensuel"); e.put("F8", "=SUM(F4:F6)"); e.fmt("F8", number_format="currency", font_weight="bold")
    floating_chart(e, chart("bar", "{{sheet:0}}", "A3:C6", "A", [{"column": "B", "label": "Montant visé"}, {"column": "C", "label": "Déjà épargné"}], "Où en sont mes objectifs"), 9, 0)
    d = Sheet("Dettes", 1)
    d.title("A1", "Plan de remboursement")
    d.put("A2", "Méthode"); d.put("B2", "Avalanche")
    d.put("A3", "Versement supplémentaire"); d.put("B3", 100); d.fmt("B3", number_format="currency")
    d.header(4, 0, ["Dette", "Capital restant", "Taux", "Mensualité", "Priorité", "Mois restants"])
    debts = [("Carte de crédit", 2400, 0.19, 90), ("Prêt étudiant", 8500, 0.04, 160), ("Crédit auto", 6200, 0.06, 210)]
    for i, (name, balance, rate, pay) in enumerate(debts):
        n = 6 + i
        d.row(n - 1, 0, [name, balance, rate, pay,
                         f'=IF($B$2="Avalanche",RANK(C{n},$C$6:$C$8,0),RANK(B{n},$B$6:$B$8,1))',
                         f"=ROUNDUP(NPER(C{n}/12,-(D{n}+IF(E{n}=1,$B$3,0)),B{n}),0)"])
        d.fmt(f"B{n}", number_format="currency"); d.fmt(f"C{n}", number_format="percent"); d.fmt(f"D{n}", number_format="currency")
    d.put("A10", "Dette totale"); d.put("B10", "=SUM(B6:B8)"); d.fmt("B10", number_format="currency")
    d.put("A11", "Libre de dettes dans (mois)"); d.put("B11", "=MAX(F6:F8)")
    d.set("scenarios", {"inputs": ["B3"], "outputs": ["B11"], "scenarios": [
        {"id": "sans", "name": "Sans supplément", "values": {"B3": 0}},
        {"id": "cent", "name": "100 € de plus", "values": {"B3": 100}},
        {"id": "trois-cents", "name": "300 € de plus", "values": {"B3": 300}}]})
    d.set("validation", [{"id": "methode", "range": {"r1": 1, "r2": 1, "c1": 1, "c2": 1}, "type": "list", "mode": "reject", "values": ["Avalanche", "Boule de neige"]}])
    return template("epargne-dettes", "Épargne et dettes", "Savings and debts",
                    "Épargne mensuelle par objectif (VPM) et sa durée (NPM) avec un graphique, plan de remboursement des dettes (avalanche ou boule de neige) et trois scénarios de versement supplémentaire.",
                    "Monthly saving per goal (PMT) and its duration (NPER) with a chart, a debt pay-off plan (avalanche or snowball) and three scenarios of extra payment.",
                    "finance", "Wallet", [e, d])
