from lib import *

def suivi_de_projet():
    p = Sheet("Planning", 5)
    p.title("A1", "Suivi de projet", 18)
    p.put("A2", "Début du projet"); p.put("B2", "=TODAY()-WEEKDAY(TODAY(),3)-21"); p.fmt("B2", number_format="date", font_weight="bold")
    p.put("C2", "Avancement global"); p.fmt("C2", text_align="right")
    p.put("A3", "Semaine en cours"); p.put("B3", '="S"&ISOWEEKNUM(TODAY())')
    weeks = 14
    w0, wl = col_letters(7), col_letters(6 + weeks)
    p.header(4, 0, ["Tâche", "Responsable", "Début", "Durée (j)", "Fin", "Avancement", "Statut"])
    for w in range(weeks):
        h = col_letters(7 + w)
        p.put(f"{h}5", "=$B$2-WEEKDAY($B$2,3)" if w == 0 else f"={col_letters(6 + w)}5+7")
        p.fmt(f"{h}5", number_format="date", font_weight="bold", bg_color_hex=HEAD_BG, color_hex=HEAD_FG, text_align="center")
        p.put(f"{h}4", f'=IF(AND(TODAY()>={h}$5,TODAY()<{h}$5+7),"▼ "&TEXT(TODAY()-{h}$5+1,"0")&"/7","")')
        p.fmt(f"{h}4", text_align="center", font_weight="bold")
    plan = [("Conception", [("Cadrage", "Alice", 0, 5, 1.0), ("Ateliers utilisateurs", "Bruno", 5, 5, 1.0),
                            ("Maquettes", "Bruno", 10, 8, 0.6), ("Jalon : maquettes validées", "Alice", 18, 0, 0.0)]),
            ("Réalisation", [("Développement", "Chloé", 18, 20, 0.25), ("Intégration", "David", 28, 10, 0.0),
                             ("Documentation", "Alice", 30, 8, 0.0)]),
            ("Déploiement", [("Recette", "Alice", 38, 8, 0.0), ("Formation", "Bruno", 46, 4, 0.0),
                             ("Jalon : go / no-go", "Chloé", 50, 0, 0.0), ("Mise en service", "Chloé", 50, 2, 0.0),
                             ("Bilan", "David", 52, 2, 0.0)])]
    rows_total = sum(1 + len(ts) for _, ts in plan)
    first, last = 6, 5 + rows_total
    task_rows, phase_rows = [], []
    r = first
    for phase, tasks in plan:
        ph = r
        phase_rows.append(ph)
        span = f"{ph + 1}:{ph + len(tasks)}"
        a, z = ph + 1, ph + len(tasks)
        p.row(ph - 1, 0, [f"Phase — {phase}", None, f"=MIN(C{a}:C{z})", f"=NETWORKDAYS(C{ph},E{ph})", f"=MAX(E{a}:E{z})",
                          f"=IFERROR(SUMPRODUCT(D{a}:D{z},F{a}:F{z})/SUM(D{a}:D{z}),0)",
                          f'=IF(F{ph}>=1,"Terminé",IF(COUNTIF(G{a}:G{z},"En retard")>0,"En retard",IF(TODAY()>=C{ph},"En cours","À venir")))'])
        p.fmt_range(ph - 1, 0, ph - 1, 6, font_weight="bold", bg_color_hex="#DDEBF7")
        for w in range(weeks):
            h = col_letters(7 + w)
            p.put(f"{h}{ph}", f'=IF(AND({h}$5<=$E{ph},{h}$5+6>=$C{ph}),4,"")')
        for k, (name, who, offset, days, done) in enumerate(tasks):
            n = ph + 1 + k
            task_rows.append(n)
            p.row(n - 1, 0, [name, who, f"=WORKDAY($B$2,{offset})", days, f"=IF(D{n}=0,C{n},WORKDAY(C{n},D{n}-1))", done,
                             f'=IF(F{n}>=1,"Terminé",IF(TODAY()>E{n},"En retard",IF(TODAY()>=C{n},"En cours","À venir")))'])
            if days == 0:
                p.fmt(f"A{n}", font_style="italic")
            for w in range(weeks):
                h = col_letters(7 + w)
                p.put(f"{h}{n}", f'=IF(AND({h}$5<=$E{n},{h}$5+6>=$C{n}),IF($D{n}=0,"◆",IF($G{n}="En retard",2,1)),"")')
        r = ph + 1 + len(tasks)
    for rr in range(first, last + 1):
        p.fmt(f"C{rr}", number_format="date"); p.fmt(f"E{rr}", number_format="date"); p.fmt(f"F{rr}", number_format="percent")
        p.fmt(f"D{rr}", text_align="center"); p.fmt(f"G{rr}", text_align="center")
    # Phase rows carry no person, so the person totals below read the task rows only.
    p.put("E2", f'=IFERROR(SUMPRODUCT((B{first}:B{last}<>"")*D{first}:D{last}*F{first}:F{last})/SUMIF(B{first}:B{last},"<>",D{first}:D{last}),0)')
    p.fmt("E2", number_format="percent", font_weight="bold")
    s0 = last + 2
    p.header(s0 - 1, 0, ["Suivi", "Valeur"])
    rng = lambda col: f"{col}{first}:{col}{last}"
    summary = [("Tâches en retard", f'=COUNTIFS({rng("G")},"En retard",{rng("B")},"<>")'),
               ("Tâches terminées", f'=COUNTIFS({rng("G")},"Terminé",{rng("B")},"<>")&" / "&COUNTIF({rng("B")},"<>")'),
               ("Jalons atteints", f'=COUNTIFS({rng("D")},0,{rng("G")},"Terminé",{rng("B")},"<>")&" / "&COUNTIFS({rng("D")},0,{rng("B")},"<>")'),
               ("Fin prévue", f"=MAX({rng('E')})"),
               ("À surveiller", f'=IFERROR(TEXTJOIN(", ",TRUE,FILTER({rng("A")},({rng("B")}<>"")*(({rng("G")}="En retard")+(({rng("C")}>TODAY())*({rng("C")}<=TODAY()+7))))),"Rien à signaler")')]
    for i, (label, formula) in enumerate(summary):
        n = s0 + 1 + i
        p.row(n - 1, 0, [label, formula])
    p.fmt(f"B{s0 + 4}", number_format="date")
    watch = s0 + 5
    c0 = s0 + 7
    p.header(c0 - 1, 0, ["Personne", "Jours prévus", "Jours restants", "Tâches"])
    people = ["Alice", "Bruno", "Chloé", "David"]
    for i, who in enumerate(people):
        n = c0 + 1 + i
        p.row(n - 1, 0, [who, f"=SUMIF({rng('B')},A{n},{rng('D')})",
                         f"=SUMPRODUCT(({rng('B')}=A{n})*{rng('D')}*(1-{rng('F')}))", f"=COUNTIF({rng('B')},A{n})"])
    p.put(f"A{c0 + 5}", "Total"); p.fmt(f"A{c0 + 5}", font_weight="bold")
    for col in "BCD":
        p.put(f"{col}{c0 + 5}", f"=SUM({col}{c0 + 1}:{col}{c0 + 4})"); p.fmt(f"{col}{c0 + 5}", font_weight="bold")
    # Weekly load: tasks each person has running in each week, aligned under the Gantt's weeks.
    w0r = c0 + 7
    p.header(w0r - 1, 0, ["Charge par semaine", "Tâches actives"])
    p.put(f"C{w0r}", "Jours ouvrés"); p.fmt(f"C{w0r}", font_weight="bold", bg_color_hex=HEAD_BG, color_hex=HEAD_FG, text_align="center")
    for w in range(weeks):
        h = col_letters(7 + w)
        p.put(f"{h}{w0r}", f"={h}$5"); p.fmt(f"{h}{w0r}", number_format="date", font_weight="bold", bg_color_hex=HEAD_BG, color_hex=HEAD_FG, text_align="center")
    for i, who in enumerate(people):
        n = w0r + 1 + i
        p.put(f"A{n}", f"=A{c0 + 1 + i}")
        p.put(f"B{n}", f'=SUMPRODUCT(($B${first}:$B${last}=A{n})*($G${first}:$G${last}="En cours"))')
        p.put(f"C{n}", f"=B{c0 + 1 + i}")
        for w in range(weeks):
            h = col_letters(7 + w)
            p.put(f"{h}{n}", f'=SUMPRODUCT(($B${first}:$B${last}=$A{n})*({h}${first}:{h}${last}<>""))')
            p.fmt(f"{h}{n}", text_align="center")
    tot_r = w0r + 1 + len(people)
    p.put(f"A{tot_r}", "Équipe"); p.fmt(f"A{tot_r}", font_weight="bold")
    for w in range(weeks):
        h = col_letters(7 + w)
        p.put(f"{h}{tot_r}", f"=SUM({h}{w0r + 1}:{h}{w0r + len(people)})"); p.fmt(f"{h}{tot_r}", font_weight="bold", text_align="center")
    p.put(f"A{tot_r + 1}", "Semaine la plus chargée")
    p.put(f"B{tot_r + 1}", f"=INDEX(H{w0r}:{wl}{w0r},MATCH(MAX(H{tot_r}:{wl}{tot_r}),H{tot_r}:{wl}{tot_r},0))"); p.fmt(f"B{tot_r + 1}", number_format="date")
    p.fmt(f"A{tot_r + 1}", font_weight="bold")
    gr = {"r1": first - 1, "r2": last - 1, "c1": 7, "c2": 6 + weeks}
    p.set("cond_format", [
        {"id": "prevu", "range": gr, "op": "eq", "threshold": 1, "bgColor": "#5B9BD5", "fgColor": "#5B9BD5"},
        {"id": "en-retard", "range": gr, "op": "eq", "threshold": 2, "bgColor": "#E06666", "fgColor": "#E06666"},
        {"id": "phase", "range": gr, "op": "eq", "threshold": 4, "bgColor": "#1F4E79", "fgColor": "#1F4E79"},
        {"id": "jalon", "range": gr, "op": "eq", "threshold": "◆", "bgColor": "#FFF2CC", "fgColor": "#BF8F00"},
        {"id": "semaine", "range": {"r1": 3, "r2": 3, "c1": 7, "c2": 6 + weeks}, "op": "contains", "threshold": "▼", "bgColor": "#FDE9D9", "fgColor": "#C00000"},
        {"id": "retard", "range": {"r1": first - 1, "r2": last - 1, "c1": 6, "c2": 6}, "op": "eq", "threshold": "En retard", "bgColor": "#F8CBAD", "fgColor": "#C00000"},
        {"id": "termine", "range": {"r1": first - 1, "r2": last - 1, "c1": 6, "c2": 6}, "op": "eq", "threshold": "Terminé", "bgColor": "#C6EFCE", "fgColor": "#006100"},
        {"id": "avancement", "range": {"r1": first - 1, "r2": last - 1, "c1": 5, "c2": 5}, "op": "data_bar", "barColor": "#70AD47"},
        {"id": "charge", "range": {"r1": c0, "r2": c0 + 3, "c1": 1, "c2": 1}, "op": "data_bar", "barColor": "#5B9BD5"},
        {"id": "surcharge", "range": {"r1": w0r, "r2": w0r + len(people) - 1, "c1": 7, "c2": 6 + weeks}, "op": "gte", "threshold": 2, "bgColor": "#F8CBAD", "fgColor": "#C00000"},
        {"id": "charge-semaine", "range": {"r1": w0r, "r2": w0r + len(people) - 1, "c1": 7, "c2": 6 + weeks}, "op": "color_scale", "scaleMin": "#FFFFFF", "scaleMax": "#F4B183"}])
    p.set("frozen", {"rows": 5, "cols": 1})
    p.set("layout", {"colWidths": {"0": 190, "1": 96, "2": 86, "3": 64, "4": 86, "5": 84, "6": 84, **{str(7 + w): 58 for w in range(weeks)}},
                     "rowHeights": {"0": 34}})
    p.set("merges", [{"r1": 0, "r2": 0, "c1": 0, "c2": 3}, {"r1": 1, "r2": 1, "c1": 2, "c2": 3}])
    p.set("comments", {"1,1": "Remplacez par la date de début de votre projet : tout le planning se recalcule.",
                       "4,5": "Part de la tâche déjà réalisée (0 à 100 %).",
                       "4,3": "Jours ouvrés ; 0 pour un jalon.",
                       f"{watch - 1},0": "Tâches en retard et tâches qui commencent dans les sept jours.",
                       f"{w0r - 1},0": "Tâches de chaque personne qui touchent la semaine ; rouge à partir de deux en même temps."})
    p.set("validation", [
        {"id": "avancement", "range": {"r1": first - 1, "r2": last - 1, "c1": 5, "c2": 5}, "type": "number", "mode": "reject", "min": 0, "max": 1},
        {"id": "duree", "range": {"r1": first - 1, "r2": last - 1, "c1": 3, "c2": 3}, "type": "number", "mode": "reject", "min": 0, "max": 250},
        {"id": "responsable", "range": {"r1": first - 1, "r2": last - 1, "c1": 1, "c2": 1}, "type": "list", "mode": "warn", "values": people}])
    p.set("number_styles", {f"4,{7 + w}": {"date": "medium"} for w in range(weeks)})
    b_ = {f"{rr - 1},{c}": {"bottom": {"style": "thin", "color": "#BFBFBF"}} for rr in range(first, last + 1) for c in range(7)}
    for rr in phase_rows:
        for c in range(7 + weeks):
            b_[f"{rr - 1},{c}"] = {"top": {"style": "medium", "color": "#1F4E79"}}
    p.set("borders", b_)

    b = Sheet("Budget", 3)
    b.title("A1", "Budget par personne", 16)
    b.header(2, 0, ["Personne", "Jours prévus", "Taux jour", "Coût", "Part"])
    rates = [550, 480, 620, 510]
    for i, (who, rate) in enumerate(zip(people, rates)):
        n = 4 + i
        b.row(n - 1, 0, [f"=Planning!A{c0 + 1 + i}", f"=Planning!B{c0 + 1 + i}", rate, f"=B{n}*C{n}*$B$12", f"=IFERROR(D{n}/$D$8,0)"])
        b.fmt(f"C{n}", number_format="currency"); b.fmt(f"D{n}", number_format="currency"); b.fmt(f"E{n}", number_format="percent")
    b.put("A8", "Total"); b.put("B8", "=SUM(B4:B7)"); b.put("D8", "=SUM(D4:D7)")
    b.fmt("A8", font_weight="bold"); b.fmt("B8", font_weight="bold"); b.fmt("D8", number_format="currency", font_weight="bold")
    b.put("A11", "Scénario"); b.put("B11", '=IF(B12<1,"Optimiste",IF(B12>1,"Pessimiste","Réaliste"))')
    b.put("A12", "Coefficient"); b.put("B12", 1.0)
    b.put("A13", "Budget alloué"); b.put("B13", 45000); b.fmt("B13", number_format="currency")
    b.put("A14", "Écart"); b.put("B14", "=B13-D8"); b.fmt("B14", number_format="currency", font_weight="bold")
    b.put("A15", "Budget consommé"); b.put("B15", "=SUMPRODUCT(B4:B7-Planning!C" + str(c0 + 1) + ":C" + str(c0 + 4) + ",C4:C7)*B12")
    b.fmt("B15", number_format="currency")
    b.put("A16", "Consommé / alloué"); b.put("B16", "=B15/B13"); b.fmt("B16", number_format="percent")
    b.set("scenarios", {"inputs": ["B12"], "outputs": ["D8", "B14"], "scenarios": [
        {"id": "optimiste", "name": "Optimiste", "values": {"B12": 0.9}},
        {"id": "realiste", "name": "Réaliste", "values": {"B12": 1.0}},
        {"id": "pessimiste", "name": "Pessimiste", "values": {"B12": 1.25}}]})
    b.set("number_styles", {**{f"{r},3": {"decimals": 0, "thousands": True} for r in range(3, 8)}, "12,1": {"decimals": 0, "thousands": True},
                            "13,1": {"decimals": 0, "thousands": True}, "14,1": {"decimals": 0, "thousands": True}})
    b.set("cond_format", [{"id": "ecart", "range": {"r1": 13, "r2": 13, "c1": 1, "c2": 1}, "op": "lt", "threshold": 0, "bgColor": "#F8CBAD", "fgColor": "#C00000"},
                          {"id": "part", "range": {"r1": 3, "r2": 6, "c1": 4, "c2": 4}, "op": "data_bar", "barColor": "#ED7D31"}])
    b.set("layout", {"colWidths": {"0": 170, "1": 110, "2": 100, "3": 120, "4": 100}, "rowHeights": {}})
    b.set("validation", [{"id": "coefficient", "range": {"r1": 11, "r2": 11, "c1": 1, "c2": 1}, "type": "number", "mode": "reject", "min": 0.5, "max": 2}])
    b.set("comments", {"11,0": "1 pour le scénario réaliste ; les scénarios enregistrés le changent.", "14,0": "Jours déjà réalisés × taux jour."})
    b.set("merges", [{"r1": 0, "r2": 0, "c1": 0, "c2": 3}])

    c = chart_sheet("Charge", 7, chart("bar", "{{sheet:0}}", f"A{c0}:C{c0 + 4}", "A",
                                        [{"column": "B", "label": "Jours prévus"}, {"column": "C", "label": "Jours restants"}],
                                        "Jours prévus par personne"))
    durations = [days for _, ts in plan for (_, _, _, days, _) in ts if days > 0]
    script = f"""# Risque de retard : simulation de Monte-Carlo sur le planning.
# Chaque durée varie de -10 % à +40 % ; on compte les tirages qui finissent après la date prévue.
import random

durees = {durations}  # colonne « Durée (j) » de la feuille Planning, jalons exclus
prevu = sum(durees)
tirages = 10000
retards = 0
for _ in range(tirages):
    total = sum(d * random.uniform(0.9, 1.4) for d in durees)
    if total > prevu:
        retards += 1
print(f"Probabilité de dépasser {{prevu}} jours ouvrés : {{retards / tirages:.0%}}")
"""
    return template("suivi-de-projet", "Suivi de projet (Gantt)", "Project tracker (Gantt)",
                    "Diagramme de Gantt calculé par formules (phases, retards en rouge, jalons, semaine en cours), budget par personne relié aux jours prévus, trois scénarios et une liste de surveillance automatique ; le graphique montre les jours prévus par personne.",
                    "A Gantt chart drawn by formulas (phases, delays in red, milestones, current week), a budget tied to each person's days, three scenarios and an automatic watch list; the chart shows the planned days per person.",
                    "productivity", "GanttChart", [p, b, c], featured=True, script=script)

def budget_personnel():
    b = Sheet("Budget", 5)
    O = q("Opérations") + "!"
    b.title("A1", "Budget du mois", 18)
    b.put("A2", "Mois"); b.put("B2", "=DATE(2026,3,1)"); b.fmt("B2", number_format="date", font_weight="bold")
    b.header(3, 0, ["Revenus", "Montant"])
    b.row(4, 0, ["Salaire net", 2450]); b.row(5, 0, ["Prime", 0]); b.row(6, 0, ["Autres revenus", 150])
    for r in (5, 6, 7):
        b.fmt(f"B{r}", number_format="currency")
    b.put("A8", "Total revenus"); b.put("B8", "=SUM(B5:B7)"); b.fmt("A8", font_weight="bold"); b.fmt("B8", number_format="currency", font_weight="bold")
    b.header(9, 0, ["Catégorie", "Budget", "Dépensé", "Jauge", "État", "Reste"])
    cats = [("Logement", 950), ("Alimentation", 420), ("Transport", 160), ("Loisirs", 150), ("Santé", 60),
            ("Abonnements", 45), ("Divers", 100), ("Épargne", 300)]
    c1 = 11
    for i, (cat, budget) in enumerate(cats):
        n = c1 + i
        b.row(n - 1, 0, [cat, budget, f"=SUMIFS({O}$D$2:$D$60,{O}$C$2:$C$60,A{n})",
                         f"=IFERROR(C{n}/B{n},0)",
                         f'=IF(D{n}>1,"Dépassé",IF(D{n}>=0.8,"Attention","OK"))' if cat != "Épargne" else f'=IF(D{n}>=1,"OK","À compléter")', f"=B{n}-C{n}"])
        for col in "BCF":
            b.fmt(f"{col}{n}", number_format="currency")
        b.fmt(f"D{n}", number_format="percent"); b.fmt(f"E{n}", text_align="center")
    cl = c1 + len(cats) - 1
    b.header(c1 - 2, 6, ["Mois précédent", "Évolution"])
    for i, last_month in enumerate([950, 402.3, 171.5, 122, 35, 33.48, 80, 300]):
        n = c1 + i
        b.row(n - 1, 6, [last_month, f"=IFERROR(C{n}/G{n}-1,0)"])
        b.fmt(f"G{n}", number_format="currency"); b.fmt(f"H{n}", number_format="percent")
    t = cl + 1
    b.put(f"A{t}", "Total"); b.put(f"B{t}", f"=SUM(B{c1}:B{cl})"); b.put(f"C{t}", f"=SUM(C{c1}:C{cl})"); b.put(f"F{t}", f"=B{t}-C{t}")
    for col in "ABCF":
        b.fmt(f"{col}{t}", font_weight="bold", **({"number_format": "currency"} if col != "A" else {}))
    k = t + 2
    b.header(k - 1, 0, ["Bilan", "Montant"])
    ep = c1 + len(cats) - 1  # the savings row
    rows_ = [("Dépenses hors épargne", f"=C{t}-C{ep}", "currency"), ("Épargne du mois", f"=C{ep}", "currency"),
             ("Reste à vivre", f"=B8-C{t}", "currency"), ("Taux d'épargne", f"=IFERROR((C{ep}+MAX(0,B{k + 3}))/B8,0)", "percent"),
             ("Reste à vivre par jour", f"=ROUND(B{k + 3}/DAY(EOMONTH(B2,0)),2)", "currency")]
    for i, (label, formula, fmt) in enumerate(rows_):
        b.row(k + i, 0, [label, formula]); b.fmt(f"B{k + 1 + i}", number_format=fmt)
    b.fmt(f"A{k + 3}", font_weight="bold"); b.fmt(f"B{k + 3}", font_weight="bold", bg_color_hex="#E2EFDA")
    top = k + 7
    b.header(top - 1, 0, ["Plus grosses dépenses", "Montant"])
    b.put(f"A{top + 1}", f'=TAKE(SORTBY(FILTER(CHOOSECOLS({O}B2:D60,1,3),({O}D2:D60<>"")*({O}C2:C60<>"Épargne")),'
                         f'FILTER({O}D2:D60,({O}D2:D60<>"")*({O}C2:C60<>"Épargne")),-1),5)')
    for r in range(top + 1, top + 6):
        b.fmt(f"B{r}", number_format="currency")
    b.set("cond_format", [
        {"id": "jauge", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 3, "c2": 3}, "op": "data_bar", "barColor": "#70AD47"},
        {"id": "depasse", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 3, "c2": 4}, "op": "gt", "threshold": 1, "bgColor": "#F8CBAD", "fgColor": "#C00000"},
        {"id": "attention", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 3, "c2": 3}, "op": "gte", "threshold": 0.8, "bgColor": "#FFE699", "fgColor": "#7F6000"},
        {"id": "etat-depasse", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 4, "c2": 4}, "op": "eq", "threshold": "Dépassé", "bgColor": "#F8CBAD", "fgColor": "#C00000"},
        {"id": "etat-attention", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 4, "c2": 4}, "op": "eq", "threshold": "Attention", "bgColor": "#FFE699", "fgColor": "#7F6000"},
        {"id": "etat-ok", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 4, "c2": 4}, "op": "eq", "threshold": "OK", "bgColor": "#E2EFDA", "fgColor": "#375623"},
        {"id": "etat-completer", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 4, "c2": 4}, "op": "eq", "threshold": "À compléter", "bgColor": "#FFE699", "fgColor": "#7F6000"},
        {"id": "reste", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 5, "c2": 5}, "op": "lt", "threshold": 0, "bgColor": "#F8CBAD", "fgColor": "#C00000"},
        {"id": "hausse", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 7, "c2": 7}, "op": "gt", "threshold": 0.1, "bgColor": "#FCE4D6", "fgColor": "#C00000"}])
    b.set("layout", {"colWidths": {"0": 210, "1": 100, "2": 100, "3": 90, "4": 90, "5": 90, "6": 120, "7": 90, "8": 24}, "rowHeights": {"0": 34}})
    b.set("merges", [{"r1": 0, "r2": 0, "c1": 0, "c2": 2}])
    b.set("number_styles", {f"{r},{c}": {"decimals": 2, "thousands": True} for r in list(range(c1 - 1, t)) for c in (1, 2, 5)})
    b.set("comments", {f"{c1 - 2},3": "Part du budget dépensée : orange à partir de 80 %, rouge au-delà de 100 %.",
                       f"{k + 2},0": "Revenus moins toutes les dépenses du mois, épargne comprise.",
                       f"{top - 1},0": "Calculé par TAKE, SORTBY et FILTER sur les opérations, épargne exclue."})
    b.set("validation", [{"id": "budget", "range": {"r1": c1 - 1, "r2": cl - 1, "c1": 1, "c2": 1}, "type": "number", "mode": "warn", "min": 0},
                         {"id": "revenus", "range": {"r1": 4, "r2": 6, "c1": 1, "c2": 1}, "type": "number", "mode": "warn", "min": 0}])
    b.set("borders", {f"{t - 1},{c}": {"top": {"style": "medium", "color": "#1F4E79"}} for c in range(6)})
    floating_chart(b, chart("donut", "{{sheet:0}}", f"A{c1 - 1}:C{cl - 1}", "A", [{"column": "C", "label": "Dépensé"}], "Répartition des dépenses",
                            sliceColors={"Logement": "#1F4E79", "Alimentation": "#70AD47", "Transport": "#ED7D31", "Loisirs": "#FFC000",
                                         "Santé": "#5B9BD5", "Abonnements": "#A5A5A5", "Divers": "#7030A0"}), 2, 9, 440, 300)

    o = Sheet("Opérations", 6)
    o.header(0, 0, ["Date", "Libellé", "Catégorie", "Montant", "Pointé"])
    ops = [(1, "Loyer", "Logement", 850), (1, "Virement livret A", "Épargne", 300), (2, "Supermarché", "Alimentation", 96.4),
           (3, "Pass navigo", "Transport", 86.4), (4, "Abonnement téléphone", "Abonnements", 19.99), (5, "Cinéma", "Loisirs", 24),
           (6, "Pharmacie", "Santé", 18.5), (7, "Streaming", "Abonnements", 13.49), (8, "Marché", "Alimentation", 42.1),
           (11, "Librairie", "Loisirs", 31.9), (13, "Électricité", "Logement", 64), (14, "Essence", "Transport", 55),
           (16, "Supermarché", "Alimentation", 118.7), (18, "Dentiste", "Santé", 30), (20, "Cadeau", "Divers", 45),
           (21, "Concert", "Loisirs", 68), (23, "Restaurant", "Loisirs", 58), (25, "Supermarché", "Alimentation", 104.3),
           (27, "Boulangerie", "Alimentation", 23.6), (28, "Péage", "Transport", 21.8)]
    last = len(ops) + 1
    for i, (day, label, cat, amount) in enumerate(ops):
        n = i + 2
        o.row(n - 1, 0, [f"=DATE(YEAR(Budget!$B$2),MONTH(Budget!$B$2),{day})", label, cat, amount, i < 12])
        o.fmt(f"A{n}", number_format="date"); o.fmt(f"D{n}", number_format="currency")
    o.header(0, 5, ["Semaine"])
    for n in range(2, last + 1):
        o.put(f"F{n}", f"=ISOWEEKNUM(A{n})"); o.fmt(f"F{n}", text_align="center")
    o.header(9, 6, ["Semaine", "Dépensé"])
    for k in range(6):
        r = 11 + k
        o.put(f"G{r}", f"=ISOWEEKNUM(Budget!$B$2)+{k}" if k else "=ISOWEEKNUM(Budget!$B$2)")
        o.put(f"H{r}", f"=SUMIF($F$2:$F$60,G{r},$D$2:$D$60)"); o.fmt(f"H{r}", number_format="currency")
    o.put("G1", "Total"); o.put("H1", f"=SUM(D2:D60)")
    o.put("G2", "Pointé"); o.put("H2", f"=SUMIF(E2:E60,TRUE,D2:D60)")
    o.put("G3", "À pointer"); o.put("H3", "=H1-H2")
    o.put("G4", "Opérations"); o.put("H4", "=COUNT(D2:D60)")
    for r in (1, 2, 3):
        o.fmt(f"H{r}", number_format="currency")
        o.fmt(f"G{r}", font_weight="bold")
    o.fmt("G4", font_weight="bold")
    o.set("checkboxes", {f"{r},4": True for r in range(1, 60)})
    o.set("filter", {"range": {"r1": 0, "r2": last - 1, "c1": 0, "c2": 5}, "columns": {}})
    o.set("validation", [{"id": "categories", "range": {"r1": 1, "r2": 59, "c1": 2, "c2": 2}, "type": "list", "mode": "warn",
                          "values": [c for c, _ in cats]},
                         {"id": "montant", "range": {"r1": 1, "r2": 59, "c1": 3, "c2": 3}, "type": "number", "mode": "warn", "min": 0}])
    o.set("frozen", {"rows": 1, "cols": 0})
    o.set("layout", {"colWidths": {"0": 100, "1": 200, "2": 130, "3": 100, "4": 70, "5": 80, "6": 110, "7": 100}, "rowHeights": {}})
    o.set("number_styles", {f"{r},3": {"decimals": 2, "thousands": True} for r in range(1, last)})
    o.set("comments", {"0,4": "Cochez l'opération quand elle apparaît sur le relevé de compte."})
    o.set("cond_format", [{"id": "pointe", "range": {"r1": 1, "r2": 59, "c1": 4, "c2": 4}, "op": "eq", "threshold": "TRUE", "bgColor": "#E2EFDA"}])
    o.note("G6:J8", "Ajoutez vos opérations sous la dernière ligne : les catégories du budget et les totaux suivent.")
    o.rule("semaine", "H11:H16", "data_bar", barColor="#ED7D31")
    return template("budget-personnel", "Budget du mois", "Monthly budget",
                    "Reste à vivre et épargne, une jauge par catégorie qui passe à l'orange puis au rouge, les cinq plus grosses dépenses et un anneau de répartition ; la seconde feuille liste les opérations avec des cases à cocher et un filtre.",
                    "Money left to live on and savings, a gauge per category turning amber then red, the five biggest expenses and a donut of the breakdown; the second sheet lists the operations with check boxes and a filter.",
                    "finance", "PiggyBank", [b, o], featured=True)

def french_words_0_99():
    """The words of 0 to 99 as an amount writes them (traditional spelling)."""
    units = ["zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze", "douze",
             "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"]
    tens = {2: "vingt", 3: "trente", 4: "quarante", 5: "cinquante", 6: "soixante"}
    out = []
    for n in range(100):
        t, u = divmod(n, 10)
        if n < 20:
            w = units[n]
        elif t < 7:
            w = tens[t] + ("" if u == 0 else " et un" if u == 1 else "-" + units[u])
        elif t == 7:
            w = "soixante" + (" et onze" if u == 1 else "-" + units[10 + u])
        elif t == 8:
            w = "quatre-vingts" if u == 0 else "quatre-vingt-" + units[u]
        else:
            w = "quatre-vingt-" + units[10 + u]
        out.append(w)
    return out

def group_in_words(x, final, table):
    """Formula text spelling the integer 0 to 999 held in cell x; `final` when nothing multiplies it
    afterwards, so that "cents" and "quatre-vingts" keep their s."""
    h, r = f"INT({x}/100)", f"MOD({x},100)"
    look = lambda v: f"VLOOKUP({v},{table},2,FALSE)"
    plural = f'IF({r}=0,"s","")' if final else '""'
    tens = look(r) if final else f'IF({r}=80,"quatre-vingt",{look(r)})'
    return (f'TRIM(IF({h}=0,"",IF({h}=1,"cent",{look(h)}&" cent"&{plural}))&" "&IF({r}=0,"",{tens}))')

def facture():
    f = Sheet("Facture", 6)
    P = q("Paramètres") + "!"
    f.title("A1", "FACTURE", 22)
    f.put("D1", f"={P}B2"); f.fmt("D1", font_weight="bold", text_align="right")
    f.put("D2", f"={P}B3"); f.fmt("D2", text_align="right")
    f.put("D3", f'="SIRET "&{P}B4'); f.fmt("D3", text_align="right", color_hex="#595959")
    f.put("A3", "Numéro"); f.put("B3", "F-2026-014"); f.fmt("B3", font_weight="bold")
    f.put("A4", "Date"); f.put("B4", "=DATE({{day:-13}})"); f.fmt("B4", number_format="date", text_align="left")
    f.put("A5", "Échéance"); f.put("B5", f"=B4+{P}B7"); f.fmt("B5", number_format="date", text_align="left")
    f.put("A6", "Statut"); f.put("B6", '=IF(B23<=0,"Réglée",IF(TODAY()>B5,"En retard de "&(TODAY()-B5)&" jours","À régler"))')
    f.fmt("B6", font_weight="bold")
    f.put("D5", "Client"); f.fmt("D5", font_weight="bold", color_hex="#595959")
    f.put("D6", "Maison Arlequin"); f.put("D7", "4 place Bellecour, 69002 Lyon")
    for a in ("A3", "A4", "A5", "A6"):
        f.fmt(a, color_hex="#595959")
    f.header(7, 0, ["Désignation", "Qté", "PU HT", "Remise", "TVA", "Total HT"])
    lines = [("Audit de l'existant", 2, 650, 0, 0.2), ("Atelier de conception", 3, 480, 0.1, 0.2),
             ("Formation des équipes", 1, 900, 0, 0.2), ("Ouvrage de référence", 4, 32, 0, 0.055)]
    for i in range(6):
        n = 9 + i
        if i < len(lines):
            label, qty, price, disc, vat = lines[i]
            f.row(n - 1, 0, [label, qty, price, disc, vat])
        f.put(f"F{n}", f'=IF(B{n}="","",ROUND(B{n}*C{n}*(1-D{n}),2))')
        f.fmt(f"C{n}", number_format="currency"); f.fmt(f"D{n}", number_format="percent"); f.fmt(f"E{n}", number_format="percent"); f.fmt(f"F{n}", number_format="currency")
        f.fmt(f"B{n}", text_align="center")
    f.put("E16", "Total HT"); f.put("F16", "=SUM(F9:F14)")
    f.put("E17", "TVA 20 %"); f.put("F17", "=ROUND(SUMIF(E9:E14,0.2,F9:F14)*0.2,2)")
    f.put("E18", "TVA 10 %"); f.put("F18", "=ROUND(SUMIF(E9:E14,0.1,F9:F14)*0.1,2)")
    f.put("E19", "TVA 5,5 %"); f.put("F19", "=ROUND(SUMIF(E9:E14,0.055,F9:F14)*0.055,2)")
    f.put("E20", "Total TTC"); f.put("F20", "=SUM(F16:F19)")
    for r in range(16, 21):
        f.fmt(f"F{r}", number_format="currency"); f.fmt(f"E{r}", font_weight="bold", text_align="right")
    f.fmt("F20", number_format="currency", font_weight="bold", bg_color_hex="#DDEBF7")
    f.put("A21", "Net à payer"); f.put("B21", "=F20")
    f.put("A22", "Acompte versé"); f.put("B22", 500)
    f.put("A23", "Reste dû"); f.put("B23", "=B21-B22")
    for r in (21, 22, 23):
        f.fmt(f"B{r}", number_format="currency")
    f.fmt("A23", font_weight="bold"); f.fmt("B23", font_weight="bold", bg_color_hex="#DDEBF7")
    f.put("A25", "Arrêtée à la somme de")
    f.put("B25", f"={P}H14"); f.fmt("B25", font_style="italic")
    f.put("A27", "Règlement"); f.put("B27", f'="Virement sur l\'IBAN "&{P}B5')
    f.put("A28", "Pénalités"); f.put("B28", "Taux d'intérêt légal × 3 et indemnité forfaitaire de 40 € pour frais de recouvrement en cas de retard.")
    f.fmt("A27", color_hex="#595959"); f.fmt("A28", color_hex="#595959"); f.fmt("B28", color_hex="#595959")
    f.set("merges", [{"r1": 0, "r2": 0, "c1": 0, "c2": 1}, {"r1": 0, "r2": 0, "c1": 3, "c2": 5},
                     *({"r1": r, "r2": r, "c1": 1, "c2": 2} for r in range(2, 6)), {"r1": 1, "r2": 1, "c1": 3, "c2": 5},
                     {"r1": 2, "r2": 2, "c1": 3, "c2": 5}, {"r1": 24, "r2": 24, "c1": 1, "c2": 5}, {"r1": 26, "r2": 26, "c1": 1, "c2": 5},
                     {"r1": 27, "r2": 27, "c1": 1, "c2": 5}])
    grey = {"style": "thin", "color": "#A6A6A6"}
    borders = {f"{r},{c}": {"top": grey, "bottom": grey} for r in range(8, 14) for c in range(6)}
    for r in range(15, 20):
        borders[f"{r},5"] = {"top": grey, "bottom": grey, "left": grey, "right": grey}
    borders["19,5"] = {"top": {"style": "medium", "color": "#1F4E79"}, "bottom": {"style": "medium", "color": "#1F4E79"}}
    borders["22,1"] = {"top": {"style": "medium", "color": "#1F4E79"}, "bottom": {"style": "medium", "color": "#1F4E79"}}
    f.set("borders", borders)
    f.set("layout", {"colWidths": {"0": 200, "1": 70, "2": 100, "3": 80, "4": 80, "5": 120}, "rowHeights": {"0": 40, "24": 44, "27": 44}})
    styles = json.loads(f.settings["text_styles"])
    styles.update({"24,1": {"size": 12, "wrap": True}, "27,1": {"size": 10, "wrap": True}})
    f.settings["text_styles"] = dumps(styles)
    f.set("number_styles", {**{f"{r},{c}": {"decimals": 2, "thousands": True} for r in range(8, 14) for c in (2, 5)},
                            **{f"{r},5": {"decimals": 2, "thousands": True} for r in range(15, 20)},
                            **{f"{r},1": {"decimals": 2, "thousands": True} for r in range(20, 23)}})
    f.set("comments", {"5,1": "Calculé d'après l'échéance et le reste dû.", "24,1": "Écrit en lettres d'après le reste dû, centimes compris.",
                       "8,3": "Remise accordée sur la ligne, de 0 à 100 %."})
    f.set("validation", [
        {"id": "remise", "range": {"r1": 8, "r2": 13, "c1": 3, "c2": 3}, "type": "number", "mode": "reject", "min": 0, "max": 1},
        {"id": "tva", "range": {"r1": 8, "r2": 13, "c1": 4, "c2": 4}, "type": "list", "mode": "reject", "values": ["0.2", "0.1", "0.055", "0"]},
        {"id": "quantite", "range": {"r1": 8, "r2": 13, "c1": 1, "c2": 1}, "type": "number", "mode": "warn", "min": 0}])
    f.set("cond_format", [
        {"id": "retard", "range": {"r1": 5, "r2": 5, "c1": 1, "c2": 1}, "op": "contains", "threshold": "retard", "bgColor": "#F8CBAD", "fgColor": "#C00000"},
        {"id": "reglee", "range": {"r1": 5, "r2": 5, "c1": 1, "c2": 1}, "op": "eq", "threshold": "Réglée", "bgColor": "#C6EFCE", "fgColor": "#006100"}])

    p = Sheet("Paramètres", 7)
    p.header(0, 0, ["Émetteur", ""])
    p.row(1, 0, ["Raison sociale", "Atelier Lumen SARL"]); p.row(2, 0, ["Adresse", "12 rue des Tanneurs, 69002 Lyon"])
    p.row(3, 0, ["SIRET", "812 345 678 00019"]); p.row(4, 0, ["IBAN", "FR76 3000 4000 0500 0012 3456 789"])
    p.row(5, 0, ["TVA intracommunautaire", "FR 27 812345678"]); p.row(6, 0, ["Délai de paiement (jours)", 30])
    table = "$D$2:$E$101"
    p.header(0, 3, ["Nombre", "En lettres"])
    for i, w in enumerate(french_words_0_99()):
        p.row(1 + i, 3, [i, w])
    p.header(0, 6, ["Montant en lettres", ""])
    spell = [("Montant", "=ROUND(ABS(Facture!B23),2)"), ("Euros", "=INT(H2)"), ("Centimes", "=ROUND((H2-H3)*100,0)"),
             ("Millions", "=INT(H3/1000000)"), ("Milliers", "=INT(MOD(H3,1000000)/1000)"), ("Unités", "=MOD(H3,1000)"),
             ("Millions en lettres", f'=IF(H5=0,"",{group_in_words("H5", True, table)}&" million"&IF(H5>1,"s",""))'),
             ("Milliers en lettres", f'=IF(H6=0,"",IF(H6=1,"mille",{group_in_words("H6", False, table)}&" mille"))'),
             ("Unités en lettres", f'=IF(H7=0,"",{group_in_words("H7", True, table)})'),
             ("Centimes en lettres", f'=IF(H4=0,"",VLOOKUP(H4,{table},2,FALSE)&" centime"&IF(H4>1,"s",""))'),
             ("Euros en lettres", "=IF(H3=0,\"zéro euro\",TRIM(H8&\" \"&H9&\" \"&H10)&IF(AND(H5>0,H6=0,H7=0),\" d'euros\",IF(H3>1,\" euros\",\" euro\")))"),
             ("Signe", '=IF(Facture!B23<0,"moins ","")'),
             ("Montant en lettres", '=IF(H2>=1000000000,"montant trop élevé pour être écrit en lettres",H13&IF(AND(H3=0,H4>0),H11,H12&IF(H4=0,""," et "&H11)))')]
    for i, (label, formula) in enumerate(spell):
        p.row(1 + i, 6, [label, formula])
    p.fmt("H2", number_format="currency"); p.fmt("H14", font_weight="bold")
    p.set("layout", {"colWidths": {"0": 190, "1": 260, "3": 70, "4": 170, "6": 150, "7": 320}, "rowHeights": {}})
    p.set("comments", {"0,3": "Mots des nombres de 0 à 99 ; les montants se composent à partir de cette table.",
                       "13,7": "Repris sur la facture sous « Arrêtée à la somme de »."})
    p.set("frozen", {"rows": 1, "cols": 0})
    p.set("validation", [{"id": "delai", "range": {"r1": 6, "r2": 6, "c1": 1, "c2": 1}, "type": "number", "mode": "reject", "min": 0, "max": 60}])
    p.note("A10:B12", "Ces coordonnées sont reprises en tête de la facture ; le délai de paiement fixe l'échéance.")
    return template("facture", "Facture", "Invoice",
                    "Facture prête à imprimer : remises par ligne, TVA totalisée taux par taux, acompte, reste dû en lettres, échéance et statut de retard ; la seconde feuille porte les coordonnées de l'émetteur et les tables qui écrivent le montant en lettres.",
                    "A print-ready invoice: per-line discounts, VAT totalled rate by rate, deposit, amount due in words, due date and overdue status; the second sheet holds the issuer's details and the tables that spell the amount out in words.",
                    "business", "ReceiptText", [f, p], featured=True)

def planificateur_voyage():
    v = Sheet("Voyage", 8)
    D = q("Dépenses") + "!"
    v.title("A1", "Voyage à Lisbonne", 18)
    v.put("A2", "Départ"); v.put("B2", "=DATE({{day:+119}})"); v.fmt("B2", number_format="date", font_weight="bold", bg_color_hex="#FFF2CC")
    v.put("A3", "Jours restants"); v.put("B3", "=MAX(0,B2-TODAY())"); v.fmt("B3", font_weight="bold", text_align="center")
    v.put("C3", '=IF(TODAY()<B2,"Départ dans "&(B2-TODAY())&" jours",IF(TODAY()<=B2+COUNT(A6:A13)-1,"Bon voyage !","Voyage terminé"))')
    v.fmt("C3", font_style="italic")
    v.header(4, 0, ["Jour", "Date", "Programme", "Nuit"])
    plan = [("Arrivée, quartier de l'Alfama", "Hôtel Alfama"), ("Belém et le monastère des Hiéronymites", "Hôtel Alfama"),
            ("Sintra et le palais de Pena", "Hôtel Alfama"), ("Océanarium et parc des Nations", "Hôtel Alfama"),
            ("Cascais en train, plage", "Hôtel Alfama"), ("Marché de Campo de Ourique, fado le soir", "Hôtel Alfama"),
            ("Musée Gulbenkian", "Hôtel Alfama"), ("Retour", "—")]
    for i, (item, night) in enumerate(plan):
        n = 6 + i
        v.row(n - 1, 0, [i + 1, f"=$B$2+A{n}-1", item, night]); v.fmt(f"B{n}", number_format="date"); v.fmt(f"A{n}", text_align="center")
    v.header(14, 0, ["Poste", "Prévu", "Réel", "Écart", "Consommé"])
    posts = [("Transport", 320), ("Hébergement", 770), ("Repas", 420), ("Visites", 160), ("Transports locaux", 80), ("Souvenirs", 100)]
    for i, (post, planned) in enumerate(posts):
        n = 16 + i
        v.row(n - 1, 0, [post, planned, f"=SUMIF({D}$B$2:$B$40,A{n},{D}$H$2:$H$40)", f"=B{n}-C{n}", f"=IFERROR(C{n}/B{n},0)"])
        for col in "BCD":
            v.fmt(f"{col}{n}", number_format="currency")
        v.fmt(f"E{n}", number_format="percent")
    v.put("A22", "Total"); v.put("B22", "=SUM(B16:B21)"); v.put("C22", "=SUM(C16:C21)"); v.put("D22", "=B22-C22"); v.put("E22", "=IFERROR(C22/B22,0)")
    for col in "BCD":
        v.fmt(f"{col}22", number_format="currency", font_weight="bold")
    v.fmt("E22", number_format="percent", font_weight="bold")
    v.header(23, 0, ["À emporter", "Prêt", "Qui s'en charge"])
    items = [("Passeports", True, "Léa"), ("Billets d'avion", True, "Marc"), ("Adaptateur", False, "Sam"), ("Crème solaire", False, "Léa"),
             ("Chargeurs", True, "Sam"), ("Trousse de secours", False, "Marc"), ("Maillots de bain", False, "Léa"), ("Guide de voyage", True, "Marc"),
             ("Carte bancaire sans frais", True, "Sam"), ("Chaussures de marche", False, "Léa"), ("Lunettes de soleil", False, "Marc"), ("Appareil photo", False, "Sam")]
    for i, (item, ready, who) in enumerate(items):
        v.row(24 + i, 0, [item, ready, who])
    v.put("A37", "Valise prête à"); v.put("B37", "=COUNTIF(B25:B36,TRUE)/COUNTA(A25:A36)"); v.fmt("B37", number_format="percent", font_weight="bold")
    v.put("A38", "Qui doit à qui"); v.put("B38", f"={D}K13"); v.fmt("A38", font_weight="bold")
    v.set("checkboxes", {f"{24 + i},1": True for i in range(len(items))})
    floating_chart(v, chart("bar", "{{sheet:0}}", "A15:C21", "A", [{"column": "B", "label": "Prévu", "color": "#5B9BD5"}, {"column": "C", "label": "Réel", "color": "#ED7D31"}], "Budget prévu et réel"), 1, 5, 460, 300)
    v.widths(A=170, B=110, C=300, D=130, E=100); v.merge("A1:C1"); v.merge("C3:D3"); v.merge("B38:E38")
    v.comment("B2", "Changez la date de départ : l'itinéraire et le compte à rebours suivent.")
    v.comment("C15", "Dépenses de la feuille Dépenses, converties en euros.")
    v.valid("depart", "B2", "date"); v.money("B16:D22")
    v.valid("qui", "C25:C36", "list", "warn", values=["Léa", "Marc", "Sam"])
    v.rule("ecart", "D16:D22", "lt", threshold=0, bgColor="#F8CBAD", fgColor="#C00000")
    v.rule("consomme", "E16:E21", "data_bar", barColor="#ED7D31")
    v.rule("bientot", "B3", "lt", threshold=15, bgColor="#FFF2CC", fgColor="#7F6000")
    v.rule("valise", "B37", "data_bar", barColor="#5B9BD5")
    v.underline("A22:E22", "medium", "#1F4E79", "top"); v.fmt("A22", font_weight="bold")
    v.add("text_styles", {"37,1": {"size": 12, "wrap": True}})
    v.set("layout", {"colWidths": json.loads(v.settings["layout"])["colWidths"], "rowHeights": {"0": 34, "37": 44}})

    d = Sheet("Dépenses", 3)
    d.header(0, 0, ["Date", "Poste", "Payé par", "Montant", "Devise", "Taux (€)", "Libellé", "Montant €"])
    rows = [(12, "Transport", "Léa", 540, "EUR", "Vols aller-retour"), (12, "Hébergement", "Marc", 770, "EUR", "Hôtel, sept nuits"),
            (12, "Repas", "Sam", 58.5, "EUR", "Dîner à l'Alfama"), (13, "Visites", "Léa", 45, "EUR", "Monastère"),
            (13, "Transports locaux", "Marc", 19.2, "EUR", "Tram 28"), (13, "Repas", "Léa", 64, "EUR", "Pastéis et déjeuner"),
            (14, "Visites", "Sam", 60, "EUR", "Palais de Pena"), (14, "Transports locaux", "Sam", 16.5, "EUR", "Train de Sintra"),
            (15, "Repas", "Marc", 88, "EUR", "Restaurant de poisson"), (15, "Visites", "Marc", 66, "EUR", "Océanarium"),
            (16, "Transports locaux", "Léa", 12.6, "EUR", "Train de Cascais"), (16, "Souvenirs", "Sam", 40, "GBP", "Livres (boutique anglaise)"),
            (17, "Repas", "Sam", 95, "EUR", "Fado"), (17, "Souvenirs", "Léa", 35, "EUR", "Azulejos"),
            (18, "Visites", "Marc", 30, "EUR", "Musée Gulbenkian"), (18, "Repas", "Léa", 52, "EUR", "Dernier déjeuner")]
    for i, (day, post, who, amount, cur, label) in enumerate(rows):
        n = i + 2
        d.row(n - 1, 0, [f"=DATE(YEAR(Voyage!$B$2),MONTH(Voyage!$B$2),DAY(Voyage!$B$2)+{day - 12})", post, who, amount, cur,
                         f"=IFERROR(VLOOKUP(E{n},$K$2:$L$6,2,FALSE),1)", label, f"=ROUND(D{n}*F{n},2)"])
        d.fmt(f"A{n}", number_format="date"); d.fmt(f"H{n}", number_format="currency")
    d.header(0, 10, ["Devise", "Valeur en €"])
    for i, (cur, rate) in enumerate([("EUR", 1), ("GBP", 1.17), ("USD", 0.92), ("CHF", 1.05), ("MAD", 0.092)]):
        d.row(1 + i, 10, [cur, rate])
    d.header(7, 10, ["Voyageur", "A payé", "Sa part", "Solde", "Règlement"])
    names = "$K$9:$K$11"
    bal = "$N$9:$N$11"
    for i, who in enumerate(["Léa", "Marc", "Sam"]):
        n = 9 + i
        d.row(n - 1, 10, [who, f"=SUMIF($C$2:$C$40,K{n},$H$2:$H$40)", "=SUM($H$2:$H$40)/COUNTA($K$9:$K$11)", f"=ROUND(L{n}-M{n},2)",
                          f'=IF(COUNTIF({bal},"<-0.005")>=2,IF(N{n}<-0.005,K{n}&" doit "&SUBSTITUTE(FIXED(-N{n},2,TRUE),".",",")&" € à "&INDEX({names},MATCH(MAX({bal}),{bal},0)),""),'
                          f'IF(N{n}>0.005,INDEX({names},MATCH(MIN({bal}),{bal},0))&" doit "&SUBSTITUTE(FIXED(N{n},2,TRUE),".",",")&" € à "&K{n},""))'])
        for col in "LMN":
            d.fmt(f"{col}{n}", number_format="currency")
    d.put("K13", '=IF(LEN(TEXTJOIN(" ; ",TRUE,O9:O11))=0,"Personne ne doit rien",TEXTJOIN(" ; ",TRUE,O9:O11))')
    d.put("J13", "Qui doit à qui"); d.fmt("J13", font_weight="bold")
    d.merge("K13:O13")
    d.widths(A=100, B=140, C=90, D=90, E=70, F=80, G=230, H=100, J=110, K=90, L=100, M=100, N=100, O=230)
    d.valid("poste", "B2:B40", "list", "warn", values=[p_ for p_, _ in posts])
    d.valid("payeur", "C2:C40", "list", values=["Léa", "Marc", "Sam"])
    d.valid("devise", "E2:E40", "list", "warn", values=["EUR", "GBP", "USD", "CHF", "MAD"])
    d.money("D2:D40", "H2:H40", "L9:N11")
    d.comment("F1", "Valeur d'une unité de la devise en euros, lue dans la table des devises.")
    d.comment("O8", "Chacun paie sa part : celui qui a moins payé rembourse celui qui a avancé.")
    d.rule("solde", "N9:N11", "lt", threshold=0, bgColor="#F8CBAD", fgColor="#C00000")
    d.rule("devise", "E2:E40", "neq", threshold="EUR", bgColor="#FFF2CC")
    d.set("frozen", {"rows": 1, "cols": 0})
    d.add("text_styles", {"12,10": {"size": 12, "wrap": True}})
    return template("planificateur-voyage", "Planificateur de voyage", "Trip planner",
                    "Compte à rebours, itinéraire daté d'après le départ, budget prévu et réel par poste (graphique flottant), dépenses en euros ou converties d'une autre devise, liste de bagages à cocher et qui doit combien à qui.",
                    "Countdown, dated itinerary following the departure date, planned and actual budget per item (floating bar chart), expenses in euros or converted currency, packing check list, who owes whom.",
                    "personal", "Plane", [v, d], featured=True)
