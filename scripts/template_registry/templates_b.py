from lib import *

def calendrier_annuel():
    c = Sheet("Calendrier", 6)
    c.title("A1", "Calendrier annuel", 18)
    c.put("A2", "Année"); c.fmt("A2", font_weight="bold", text_align="right")
    c.put("C2", 2026); c.fmt("C2", font_weight="bold", bg_color_hex="#FFF2CC", text_align="center")
    c.put("E2", "★ jour férié   • anniversaire, vacances ou sortie   S et D grisés"); c.fmt("E2", color_hex="#595959", font_style="italic")
    months = ["Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre", "Octobre", "Novembre", "Décembre"]
    hol = f"{q('Jours fériés')}!$B$2:$B$12"
    ev_start, ev_end = f"{q('Événements')}!$A$2:$A$30", f"{q('Événements')}!$B$2:$B$30"
    # The table of months, right of the grids: each grid reads its first day from it.
    tc = 24
    T = lambda k: col_letters(tc + k)
    c.header(3, tc, ["Mois", "Premier jour", "Début de grille", "Jours", "Jours ouvrés", "Fériés", "Ponts", "Événements"])
    for i, m in enumerate(months):
        n = 5 + i
        c.row(n - 1, tc, [m, f"=DATE($C$2,{i + 1},1)", f"={T(1)}{n}-WEEKDAY({T(1)}{n},3)", f"=DAY(EOMONTH({T(1)}{n},0))",
                          f"=NETWORKDAYS({T(1)}{n},EOMONTH({T(1)}{n},0),{hol})",
                          f'=COUNTIFS({hol},">="&{T(1)}{n},{hol},"<="&EOMONTH({T(1)}{n},0))',
                          f'=COUNTIFS({q("Jours fériés")}!$D$2:$D$12,">="&{T(1)}{n},{q("Jours fériés")}!$D$2:$D$12,"<="&EOMONTH({T(1)}{n},0))',
                          f'=COUNTIFS({ev_start},"<="&EOMONTH({T(1)}{n},0),{ev_end},">="&{T(1)}{n})'])
        c.fmt(f"{T(1)}{n}", number_format="date"); c.fmt(f"{T(2)}{n}", number_format="date")
    c.put(f"{T(0)}17", "Total"); c.fmt(f"{T(0)}17", font_weight="bold")
    for k in range(3, 8):
        c.put(f"{T(k)}17", f"=SUM({T(k)}5:{T(k)}16)"); c.fmt(f"{T(k)}17", font_weight="bold")
    c.put(f"{T(0)}19", "Premier janvier"); c.put(f"{T(1)}19", f'=CHOOSE(WEEKDAY({T(1)}5,2),"lundi","mardi","mercredi","jeudi","vendredi","samedi","dimanche")')
    c.put(f"{T(0)}20", "Pâques"); c.put(f"{T(1)}20", f"={q('Jours fériés')}!$G$16"); c.fmt(f"{T(1)}20", number_format="date")
    c.put(f"{T(0)}21", "Prochain événement"); c.put(f"{T(1)}21", f"={q('Événements')}!B33")
    merges, cond_cells = [], []
    for i, m in enumerate(months):
        br, bc = divmod(i, 3)
        r0, c0 = 3 + br * 9, bc * 8
        c.put(addr(r0, c0), m)
        c.fmt_range(r0, c0, r0, c0 + 6, font_weight="bold", bg_color_hex=HEAD_BG, color_hex=HEAD_FG, text_align="center")
        merges.append({"r1": r0, "r2": r0, "c1": c0, "c2": c0 + 6})
        for d, name in enumerate(["L", "M", "M", "J", "V", "S", "D"]):
            c.put(addr(r0 + 1, c0 + d), name)
            c.fmt(addr(r0 + 1, c0 + d), font_weight="bold", text_align="center", color_hex="#595959",
                  **({"bg_color_hex": "#D9D9D9"} if d >= 5 else {}))
        start_ = f"${T(2)}${5 + i}"
        for w in range(6):
            for d in range(7):
                k = 7 * w + d
                x = f"{start_}+{k}" if k else start_
                a = addr(r0 + 2 + w, c0 + d)
                c.put(a, f'=IF(MONTH({x})<>{i + 1},"",IF(COUNTIF({hol},{x})>0,DAY({x})&" ★",'
                         f'IF(COUNTIFS({ev_start},"<="&{x},{ev_end},">="&{x})>0,DAY({x})&" •",DAY({x}))))')
                c.fmt(a, text_align="center", **({"bg_color_hex": "#E7E6E6", "color_hex": "#7F7F7F"} if d >= 5 else {}))
        cond_cells.append({"r1": r0 + 2, "r2": r0 + 7, "c1": c0, "c2": c0 + 6})
    rules = []
    for i, rg in enumerate(cond_cells):
        rules.append({"id": f"ferie-{i + 1}", "range": rg, "op": "contains", "threshold": "★", "bgColor": "#F8CBAD", "fgColor": "#C00000"})
        rules.append({"id": f"evenement-{i + 1}", "range": rg, "op": "contains", "threshold": "•", "bgColor": "#DDEBF7", "fgColor": "#1F4E79"})
    rules.append({"id": "ouvres", "range": {"r1": 4, "r2": 15, "c1": tc + 4, "c2": tc + 4}, "op": "data_bar", "barColor": "#70AD47"})
    c.set("cond_format", rules)
    c.set("merges", [{"r1": 0, "r2": 0, "c1": 0, "c2": 6}, {"r1": 1, "r2": 1, "c1": 0, "c2": 1}, {"r1": 1, "r2": 1, "c1": 4, "c2": 22}] + merges)
    widths = {str(k): (14 if k % 8 == 7 else 38) for k in range(23)}
    widths.update({"23": 24, str(tc): 110, str(tc + 1): 100, str(tc + 2): 100})
    c.set("layout", {"colWidths": widths, "rowHeights": {"0": 34}})
    c.set("validation", [{"id": "annee", "range": {"r1": 1, "r2": 1, "c1": 2, "c2": 2}, "type": "number", "mode": "reject", "min": 1900, "max": 2200}])
    c.set("comments", {"1,2": "Changez l'année : les douze mois, les jours fériés (Pâques compris) et les ponts se recalculent.",
                       f"3,{tc + 6}": "Un pont possible quand un jour férié tombe un mardi ou un jeudi."})
    c.set("frozen", {"rows": 3, "cols": 0})
    c.set("number_styles", {f"{r},{tc + 1}": {"date": "medium"} for r in range(4, 16)})
    c.set("borders", {f"{3 + br * 9},{bc * 8 + d}": {"bottom": {"style": "medium", "color": "#1F4E79"}} for br in range(4) for bc in range(3) for d in range(7)})

    j = Sheet("Jours fériés", 1)
    j.header(0, 0, ["Jour férié", "Date", "Jour", "Pont"])
    y = "Calendrier!$C$2"
    feries = [("Jour de l'an", f"=DATE({y},1,1)"), ("Lundi de Pâques", "=G16+1"), ("Fête du travail", f"=DATE({y},5,1)"),
              ("Victoire 1945", f"=DATE({y},5,8)"), ("Ascension", "=G16+39"), ("Lundi de Pentecôte", "=G16+50"),
              ("Fête nationale", f"=DATE({y},7,14)"), ("Assomption", f"=DATE({y},8,15)"), ("Toussaint", f"=DATE({y},11,1)"),
              ("Armistice", f"=DATE({y},11,11)"), ("Noël", f"=DATE({y},12,25)")]
    for i, (name, formula) in enumerate(feries):
        n = i + 2
        j.row(1 + i, 0, [name, formula, f'=CHOOSE(WEEKDAY(B{n},2),"lundi","mardi","mercredi","jeudi","vendredi","samedi","dimanche")',
                         f'=IF(WEEKDAY(B{n},2)=2,B{n}-1,IF(WEEKDAY(B{n},2)=4,B{n}+1,""))'])
        j.fmt(f"B{n}", number_format="date"); j.fmt(f"D{n}", number_format="date")
    j.put("A14", "Jours fériés en semaine"); j.put("B14", '=COUNTIFS(C2:C12,"<>samedi",C2:C12,"<>dimanche")')
    j.put("A15", "Ponts possibles"); j.put("B15", "=COUNT(D2:D12)")
    # Easter Sunday by the anonymous Gregorian algorithm, one step per cell.
    steps = [("a", f"=MOD({y},19)"), ("b", f"=INT({y}/100)"), ("c", f"=MOD({y},100)"), ("d", "=INT(G3/4)"),
             ("e", "=MOD(G3,4)"), ("f", "=INT((G3+8)/25)"), ("g", "=INT((G3-G7+1)/3)"), ("h", "=MOD(19*G2+G3-G5-G8+15,30)"),
             ("i", "=INT(G4/4)"), ("k", "=MOD(G4,4)"), ("l", "=MOD(32+2*G6+2*G10-G9-G11,7)"), ("m", "=INT((G2+11*G9+22*G12)/451)"),
             ("mois", "=INT((G9+G12-7*G13+114)/31)"), ("jour", "=MOD(G9+G12-7*G13+114,31)+1"), ("Pâques", f"=DATE({y},G14,G15)")]
    j.header(0, 5, ["Calcul de Pâques", ""])
    for i, (name, formula) in enumerate(steps):
        j.row(1 + i, 5, [name, formula])
    j.fmt("G16", number_format="date", font_weight="bold")
    j.set("layout", {"colWidths": {"0": 170, "1": 100, "2": 90, "3": 100, "5": 130, "6": 100}, "rowHeights": {}})
    j.set("comments", {"0,5": "Dimanche de Pâques (algorithme grégorien anonyme) : le lundi de Pâques, l'Ascension et la Pentecôte en découlent."})
    j.set("cond_format", [{"id": "weekend", "range": {"r1": 1, "r2": 11, "c1": 2, "c2": 2}, "op": "contains", "threshold": "di", "bgColor": "#E7E6E6", "fgColor": "#7F7F7F"}])

    e = Sheet("Événements", 4)
    e.header(0, 0, ["Début", "Fin", "Événement", "Type", "Dans (jours)"])
    Y = "Calendrier!$C$2"
    evs = [((2, 14), (2, 14), "Anniversaire de Jeanne", "Anniversaire"), ((4, 18), (5, 3), "Vacances de printemps", "Vacances"),
           ((6, 21), (6, 21), "Fête de la musique", "Sortie"), ((7, 4), (7, 19), "Vacances d'été", "Vacances"),
           ((9, 8), (9, 8), "Anniversaire de Paul", "Anniversaire"), ((10, 3), (10, 3), "Mariage de Léa", "Famille"),
           ((10, 17), (11, 2), "Vacances de la Toussaint", "Vacances"), ((12, 19), (12, 31), "Vacances de Noël", "Vacances")]
    for i, ((m1, d1), (m2, d2), name, kind) in enumerate(evs):
        n = i + 2
        e.row(n - 1, 0, [f"=DATE({Y},{m1},{d1})", f"=DATE({Y},{m2},{d2})", name, kind, f"=A{n}-TODAY()"])
        e.fmt(f"A{n}", number_format="date"); e.fmt(f"B{n}", number_format="date")
    e.put("A33", "Prochain"); e.fmt("A33", font_weight="bold")
    e.put("B33", '=IFERROR(INDEX(SORTBY(FILTER(C2:C30,(E2:E30>=0)*(C2:C30<>"")),FILTER(E2:E30,(E2:E30>=0)*(C2:C30<>"")),1),1),"Aucun d\'ici la fin de l\'année")')
    e.set("validation", [{"id": "type", "range": {"r1": 1, "r2": 29, "c1": 3, "c2": 3}, "type": "list", "mode": "warn", "values": ["Anniversaire", "Vacances", "Sortie", "Famille"]},
                         {"id": "debut", "range": {"r1": 1, "r2": 29, "c1": 0, "c2": 1}, "type": "date", "mode": "warn"}])
    e.set("layout", {"colWidths": {"0": 100, "1": 100, "2": 220, "3": 120, "4": 100}, "rowHeights": {}})
    e.set("cond_format", [{"id": "passe", "range": {"r1": 1, "r2": 29, "c1": 4, "c2": 4}, "op": "lt", "threshold": 0, "bgColor": "#F2F2F2", "fgColor": "#A6A6A6"}])
    e.set("comments", {"0,1": "Pour un seul jour, la fin est le début."})
    j.note("A17:D19", "Les dates suivent l'année choisie sur la feuille Calendrier ; Pâques se calcule à droite.")
    e.note("G1:J3", "Pour un seul jour, la fin est le début. Chaque jour d'un événement porte un point dans le calendrier.")
    e.set("number_styles", {f"{r},{c}": {"date": "long"} for r in range(1, 30) for c in (0, 1)})
    return template("calendrier-annuel", "Calendrier annuel", "Yearly calendar",
                    "Douze mois recalculés d'après l'année : week-ends grisés, jours fériés français (Pâques compris), ponts, anniversaires et vacances, jours ouvrés par mois.",
                    "Twelve months recomputed from the year: greyed weekends, French public holidays including Easter, bridge days, birthdays and holidays, working days per month.",
                    "productivity", "CalendarDays", [c, j, e], featured=True)

def suivi_habitudes():
    h = Sheet("Habitudes", 7)
    h.title("A1", "Suivi d'habitudes", 18)
    h.put("A2", "Mois suivi"); h.put("B2", "=DATE(2026,3,1)"); h.fmt("B2", number_format="date", font_weight="bold", bg_color_hex="#FFF2CC")
    h.put("D2", '="Jours dans le mois : "&DAY(EOMONTH(B2,0))'); h.fmt("D2", color_hex="#595959")
    days = 31
    fc = 2
    first_day, last_day = col_letters(fc), col_letters(fc + days - 1)
    kept, rate, reached, best, left = (col_letters(fc + days + k) for k in range(5))
    h.put("A3", "Jour de la semaine"); h.fmt("A3", color_hex="#7F7F7F", font_style="italic")
    h.header(3, 0, ["Habitude", "Objectif"])
    for d in range(days):
        col = col_letters(fc + d)
        h.put(f"{col}4", f'=IF(MONTH($B$2+{d})=MONTH($B$2),{d + 1},"")')
        h.fmt(f"{col}4", font_weight="bold", bg_color_hex=HEAD_BG, color_hex=HEAD_FG, text_align="center")
        h.put(f"{col}3", f'=IF({col}4="","",MID("LMMJVSD",WEEKDAY($B$2+{d},2),1))')
        h.fmt(f"{col}3", text_align="center", color_hex="#7F7F7F")
    h.header(3, fc + days, ["Tenus", "Taux", "Atteint", "Série max", "Reste à faire"])
    habits = [("Marcher 30 min", 20, "1101110111101101110111011110111"), ("Lire 20 pages", 20, "1011011001110101101100111011010"),
              ("Boire 1,5 L d'eau", 25, "1111101111110111111011111110111"), ("Se coucher avant 23 h", 18, "0110111010111101011011100111011"),
              ("Méditer 10 min", 15, "1001001011000100101100100010110"), ("Pas d'écran au réveil", 20, "0111011101110111000111011101111")]
    n_h = len(habits)
    r_first, r_last = 5, 4 + n_h
    streak0 = r_last + 9  # hidden rows of running streaks
    for i, (name, goal, ticks) in enumerate(habits):
        n = r_first + i
        h.put(f"A{n}", name); h.put(f"B{n}", goal); h.fmt(f"B{n}", text_align="center")
        for d, t in enumerate(ticks):
            h.put(addr(n - 1, fc + d), t == "1")
        h.put(f"{kept}{n}", f"=COUNTIF({first_day}{n}:{last_day}{n},TRUE)")
        h.put(f"{rate}{n}", f"=IFERROR({kept}{n}/COUNT(${first_day}$4:${last_day}$4),0)"); h.fmt(f"{rate}{n}", number_format="percent")
        h.put(f"{reached}{n}", f'=IF({kept}{n}>=B{n},"Oui","Non")'); h.fmt(f"{reached}{n}", text_align="center")
        sr = streak0 + i
        h.put(f"A{sr}", f"Série — {name}")
        for d in range(days):
            col = col_letters(fc + d)
            prev = "0" if d == 0 else f"{col_letters(fc + d - 1)}{sr}"
            h.put(f"{col}{sr}", f"=IF({col}{n}=TRUE,{prev}+1,0)")
        h.put(f"{best}{n}", f"=MAX({first_day}{sr}:{last_day}{sr})"); h.fmt(f"{best}{n}", text_align="center")
        h.put(f"{left}{n}", f"=MAX(0,B{n}-{kept}{n})"); h.fmt(f"{left}{n}", text_align="center")
    tot = r_last + 1
    h.put(f"A{tot}", "Réussites par jour"); h.fmt(f"A{tot}", font_weight="bold")
    for d in range(days):
        col = col_letters(fc + d)
        h.put(f"{col}{tot}", f"=COUNTIF({col}{r_first}:{col}{r_last},TRUE)"); h.fmt(f"{col}{tot}", text_align="center")
    h.put(f"{kept}{tot}", f"=SUM({kept}{r_first}:{kept}{r_last})"); h.fmt(f"{kept}{tot}", font_weight="bold")
    s1 = tot + 2
    h.put(f"A{s1}", "Meilleur jour")
    h.put(f"B{s1}", f'=INDEX({first_day}4:{last_day}4,MATCH(MAX({first_day}{tot}:{last_day}{tot}),{first_day}{tot}:{last_day}{tot},0))&" ("&MAX({first_day}{tot}:{last_day}{tot})&" habitudes sur {n_h})"')
    h.put(f"A{s1 + 1}", "Objectifs atteints"); h.put(f"B{s1 + 1}", f'=COUNTIF({reached}{r_first}:{reached}{r_last},"Oui")&" / {n_h}"')
    h.put(f"A{s1 + 2}", "Plus longue série")
    h.put(f"B{s1 + 2}", f'=MAX({best}{r_first}:{best}{r_last})&" jours — "&INDEX(A{r_first}:A{r_last},MATCH(MAX({best}{r_first}:{best}{r_last}),{best}{r_first}:{best}{r_last},0))')
    h.put(f"A{s1 + 3}", "Conseil")
    h.put(f"B{s1 + 3}", f'=IF(COUNTIF({reached}{r_first}:{reached}{r_last},"Oui")={n_h},"Bravo, tous les objectifs sont atteints !",'
                       f'"Misez sur « "&INDEX(A{r_first}:A{r_last},MATCH(MIN({rate}{r_first}:{rate}{r_last}),{rate}{r_first}:{rate}{r_last},0))&" » : c\'est l\'habitude la moins tenue ; visez un jour de plus chaque semaine.")')
    for r in range(s1, s1 + 4):
        h.fmt(f"A{r}", font_weight="bold")
    wk = streak0 + n_h + 2
    h.header(wk - 1, 0, ["Par semaine", "Jours"] + [f"S{k + 1}" for k in range(5)])
    for i in range(n_h):
        n = wk + 1 + i
        h.put(f"A{n}", f"=A{r_first + i}")
        h.put(f"B{n}", f"=COUNT(${first_day}$4:${last_day}$4)")
        for k in range(5):
            a, z = col_letters(fc + 7 * k), col_letters(min(fc + days - 1, fc + 7 * k + 6))
            h.put(f"{col_letters(2 + k)}{n}", f"=COUNTIF({a}{r_first + i}:{z}{r_first + i},TRUE)")
    h.rule("semaines", f"C{wk + 1}:G{wk + n_h}", "color_scale", scaleMin="#FFFFFF", scaleMax="#63BE7B")
    h.comment(f"C{wk}", "Jours cochés par tranche de sept jours depuis le début du mois (la dernière est plus courte).")
    h.set("checkboxes", {f"{r},{c}": True for r in range(r_first - 1, r_last) for c in range(fc, fc + days)})
    h.set("hidden_rows", {str(r): True for r in range(streak0 - 1, streak0 - 1 + n_h)})
    h.set("cond_format", [
        {"id": "chaleur", "range": {"r1": tot - 1, "r2": tot - 1, "c1": fc, "c2": fc + days - 1}, "op": "color_scale", "scaleMin": "#FFFFFF", "scaleMax": "#63BE7B"},
        {"id": "taux", "range": {"r1": r_first - 1, "r2": r_last - 1, "c1": fc + days + 1, "c2": fc + days + 1}, "op": "data_bar", "barColor": "#70AD47"},
        {"id": "atteint", "range": {"r1": r_first - 1, "r2": r_last - 1, "c1": fc + days + 2, "c2": fc + days + 2}, "op": "eq", "threshold": "Oui", "bgColor": "#C6EFCE", "fgColor": "#006100"},
        {"id": "manque", "range": {"r1": r_first - 1, "r2": r_last - 1, "c1": fc + days + 2, "c2": fc + days + 2}, "op": "eq", "threshold": "Non", "bgColor": "#FFEB9C", "fgColor": "#9C5700"},
        {"id": "week-end", "range": {"r1": 2, "r2": 2, "c1": fc, "c2": fc + days - 1}, "op": "eq", "threshold": "S", "bgColor": "#E7E6E6", "fgColor": "#7F7F7F"},
        {"id": "dimanche", "range": {"r1": 2, "r2": 2, "c1": fc, "c2": fc + days - 1}, "op": "eq", "threshold": "D", "bgColor": "#E7E6E6", "fgColor": "#7F7F7F"}])
    h.set("layout", {"colWidths": {"0": 180, "1": 92, **{str(c): 28 for c in range(fc, fc + days)},
                                   **{str(fc + days + k): w for k, w in enumerate([64, 64, 64, 80, 96])}}, "rowHeights": {"0": 34}})
    h.set("frozen", {"rows": 4, "cols": 2})
    h.set("merges", [{"r1": 0, "r2": 0, "c1": 0, "c2": 1}, {"r1": 1, "r2": 1, "c1": 3, "c2": 12},
                     {"r1": s1 - 1, "r2": s1 - 1, "c1": 1, "c2": 12}, {"r1": s1, "r2": s1, "c1": 1, "c2": 12},
                     {"r1": s1 + 1, "r2": s1 + 1, "c1": 1, "c2": 12}, {"r1": s1 + 2, "r2": s1 + 2, "c1": 1, "c2": 24}])
    h.set("validation", [{"id": "objectif", "range": {"r1": r_first - 1, "r2": r_last - 1, "c1": 1, "c2": 1}, "type": "number", "mode": "reject", "min": 1, "max": 31}])
    h.set("comments", {"1,1": "Premier jour du mois suivi : les jours et leurs initiales suivent.",
                       f"3,{fc + days + 3}": "Plus longue suite de jours cochés, calculée dans des lignes masquées sous la grille."})
    g = chart_sheet("Graphique", 2, chart("bar", "{{sheet:0}}", f"A4:{kept}{r_last}", "A",
                                          [{"column": kept, "label": "Jours tenus"}, {"column": "B", "label": "Objectif"}],
                                          "Jours tenus et objectifs"))
    h.set("number_styles", {f"{r},{fc + days + 1}": {"decimals": 0} for r in range(r_first - 1, r_last)})
    return template("suivi-habitudes", "Suivi d'habitudes", "Habit tracker",
                    "Grille du mois en cases à cocher, carte de chaleur des meilleurs jours, plus longue série de chaque habitude (calculée dans des lignes masquées sous la grille), objectifs atteints et un conseil ; le graphique compare jours tenus et objectifs.",
                    "A month grid of check boxes, a heat map of the best days, each habit's longest streak (worked out in hidden rows below the grid), goals reached and a tip; the chart compares days kept and goals.",
                    "personal", "CalendarCheck", [h, g])

def taches_priorites():
    p = Sheet("Priorités", 2)
    p.title("A1", "Matrice urgent / important", 18)
    p.put("A2", "Urgent sous (jours)"); p.put("B2", 3); p.fmt("B2", bg_color_hex="#FFF2CC", font_weight="bold", text_align="center")
    t = f"{q('Tâches')}!"
    R = lambda col: f"{t}${col}$2:${col}$41"
    p.header(3, 0, ["", "Urgent", "Pas urgent"])
    quads = [("Faire maintenant", "Planifier"), ("Déléguer", "Abandonner")]
    for i, (label, (urgent, later)) in enumerate(zip(["Important", "Pas important"], quads)):
        n = 5 + 2 * i
        p.row(n - 1, 0, [label, f'=COUNTIFS({R("G")},"{urgent}")&" — {urgent.lower()}"', f'=COUNTIFS({R("G")},"{later}")&" — {later.lower()}"'])
        p.row(n, 0, [None, f'=IFERROR(TEXTJOIN(", ",TRUE,FILTER({R("A")},{R("G")}="{urgent}")),"—")',
                     f'=IFERROR(TEXTJOIN(", ",TRUE,FILTER({R("A")},{R("G")}="{later}")),"—")'])
        p.fmt(f"A{n}", font_weight="bold", bg_color_hex="#DDEBF7"); p.fmt(f"A{n + 1}", bg_color_hex="#DDEBF7")
        p.merge(f"A{n}:A{n + 1}")
        for col in "BC":
            p.fmt(f"{col}{n}", font_weight="bold", text_align="center")
    p.header(9, 0, ["Ma journée", "Jours restants", "Domaine"])
    cond = f'({R("A")}<>"")*({R("E")}=FALSE)*({R("F")}<=$B$2)'
    p.put("A11", f'=IFERROR(TAKE(SORTBY(FILTER(CHOOSECOLS({t}$A$2:$F$41,1,6,2),{cond}),FILTER({R("F")},{cond}),1),6),"Rien d\'urgent aujourd\'hui")')
    p.put("A18", "En retard"); p.put("B18", f'=COUNTIF({R("I")},"En retard")')
    p.put("A19", "À faire cette semaine"); p.put("B19", f'=COUNTIFS({R("E")},FALSE,{R("F")},">=0",{R("F")},"<=7")')
    p.put("A20", "Heures prévues aujourd'hui"); p.put("B20", f"=SUMPRODUCT({cond}*{t}$H$2:$H$41)")
    for r in (18, 19, 20):
        p.fmt(f"A{r}", font_weight="bold")
    areas = ["Travail", "Maison", "Personnel", "Santé"]
    p.header(21, 0, ["Domaine", "Tâches", "Faites", "En retard", "Avancement", "Heures restantes", "Prochaine échéance"])
    for i, area in enumerate(areas):
        n = 23 + i
        p.row(n - 1, 0, [area, f'=COUNTIF({R("B")},A{n})', f'=COUNTIFS({R("B")},A{n},{R("E")},TRUE)',
                         f'=COUNTIFS({R("B")},A{n},{R("I")},"En retard")', f"=IFERROR(C{n}/B{n},0)"])
        p.fmt(f"E{n}", number_format="percent")
        p.put(f"F{n}", f'=SUMIFS({t}$H$2:$H$41,{R("B")},A{n},{R("E")},FALSE)')
        p.put(f"G{n}", f'=IFERROR(1/(1/MINIFS({R("C")},{R("B")},A{n},{R("E")},FALSE)),"—")'); p.fmt(f"G{n}", number_format="date")
    p.put("F27", "=SUM(F23:F26)"); p.fmt("F27", font_weight="bold")
    p.put("A27", "Total"); p.fmt("A27", font_weight="bold")
    for col in "BCD":
        p.put(f"{col}27", f"=SUM({col}23:{col}26)"); p.fmt(f"{col}27", font_weight="bold")
    p.put("E27", "=IFERROR(C27/B27,0)"); p.fmt("E27", number_format="percent", font_weight="bold")
    p.set("cond_format", [{"id": "avancement", "range": {"r1": 22, "r2": 25, "c1": 4, "c2": 4}, "op": "data_bar", "barColor": "#5B9BD5"},
                          {"id": "jour-retard", "range": {"r1": 10, "r2": 15, "c1": 1, "c2": 1}, "op": "lt", "threshold": 0, "bgColor": "#F8CBAD", "fgColor": "#C00000"},
                          {"id": "domaine-retard", "range": {"r1": 22, "r2": 25, "c1": 3, "c2": 3}, "op": "gt", "threshold": 0, "bgColor": "#F8CBAD", "fgColor": "#C00000"}])
    k = Sheet("Tâches", 6)
    k.header(0, 0, ["Tâche", "Domaine", "Échéance", "Important", "Faite", "Jours restants", "Quadrant", "Durée (h)", "Retard", "Semaine", "Score"])
    tasks = [("Rapport trimestriel", "Travail", 2, True, False, 4), ("Réserver le garagiste", "Maison", 1, False, False, 0.5),
             ("Préparer la réunion", "Travail", 5, True, False, 2), ("Trier les photos", "Personnel", 30, False, False, 3),
             ("Déclaration d'impôts", "Personnel", 10, True, False, 2), ("Répondre aux courriels", "Travail", 0, False, True, 1),
             ("Changer les ampoules", "Maison", 14, False, False, 0.5), ("Bilan de santé", "Santé", 20, True, False, 1),
             ("Relancer le client Arlequin", "Travail", -2, True, False, 0.5), ("Payer la cantine", "Maison", -1, True, False, 0.25),
             ("Renouveler le passeport", "Personnel", 45, True, False, 1), ("Prendre rendez-vous chez le dentiste", "Santé", 3, True, False, 0.25),
             ("Mettre à jour le CV", "Travail", 60, False, False, 2), ("Nettoyer la cave", "Maison", 25, False, False, 4),
             ("Acheter un cadeau pour Jeanne", "Personnel", 6, False, False, 1), ("Réviser le budget", "Personnel", 2, True, True, 1),
             ("Préparer la présentation", "Travail", 8, True, False, 3), ("Séance de kiné", "Santé", 1, True, False, 1),
             ("Réparer le vélo", "Maison", 12, False, False, 1.5), ("Appeler la banque", "Personnel", 0, True, False, 0.5),
             ("Former le nouvel arrivant", "Travail", 15, True, False, 6), ("Vider la boîte aux lettres", "Maison", 0, False, True, 0.1),
             ("Inscription au club de sport", "Santé", 9, False, False, 0.5), ("Classer les factures", "Maison", -4, False, False, 1)]
    Pr = f"{q('Priorités')}!$B$2"
    for i, (name, area, due, important, done, hours) in enumerate(tasks):
        n = i + 2
        k.row(n - 1, 0, [name, area, f"=TODAY()+{due}" if due else "=TODAY()", important, done, f'=IF(C{n}="","",C{n}-TODAY())',
                         f'=IF(E{n},"Faite",IF(D{n},IF(F{n}<={Pr},"Faire maintenant","Planifier"),IF(F{n}<={Pr},"Déléguer","Abandonner")))',
                         hours, f'=IF(AND(NOT(E{n}),F{n}<0),"En retard","")', f'="S"&ISOWEEKNUM(C{n})',
                         f"=IF(E{n},0,ROUND((1+D{n})*10/MAX(1,F{n}+1)+H{n},1))"])
        k.fmt(f"C{n}", number_format="date"); k.fmt(f"F{n}", text_align="center")
    last = len(tasks) + 1
    k.set("checkboxes", {f"{r},{c}": True for r in range(1, 41) for c in (3, 4)})
    k.set("cond_format", [{"id": "retard", "range": {"r1": 1, "r2": 40, "c1": 5, "c2": 5}, "op": "lt", "threshold": 0, "bgColor": "#F8CBAD", "fgColor": "#C00000"},
                          {"id": "retard-texte", "range": {"r1": 1, "r2": 40, "c1": 8, "c2": 8}, "op": "eq", "threshold": "En retard", "bgColor": "#F8CBAD", "fgColor": "#C00000"}])
    k.set("validation", [{"id": "domaines", "range": {"r1": 1, "r2": 40, "c1": 1, "c2": 1}, "type": "list", "mode": "reject", "values": areas},
                         {"id": "duree", "range": {"r1": 1, "r2": 40, "c1": 7, "c2": 7}, "type": "number", "mode": "warn", "min": 0, "max": 40}])
    k.set("filter", {"range": {"r1": 0, "r2": last - 1, "c1": 0, "c2": 10}, "columns": {}})
    k.set("number_styles", {f"{r},7": {"decimals": 2} for r in range(1, last)})
    p.widths(A=230, B=260, C=260, D=90, E=110, F=130, G=140); p.merge("A1:C1")
    p.comment("G22", "Échéance la plus proche parmi les tâches non faites du domaine.")
    p.set("layout", {"colWidths": json.loads(p.settings["layout"])["colWidths"], "rowHeights": {"0": 34, "5": 64, "7": 64}})
    p.add("text_styles", {"5,1": {"size": 11, "wrap": True}, "5,2": {"size": 11, "wrap": True}, "7,1": {"size": 11, "wrap": True}, "7,2": {"size": 11, "wrap": True}})
    p.comment("B2", "Une tâche est urgente quand son échéance tombe dans ce nombre de jours.")
    p.comment("A10", "Tâches non faites dont l'échéance tombe sous le seuil, les plus pressées d'abord (FILTER et SORTBY).")
    p.valid("seuil", "B2", "number", min=0, max=60)
    p.rule("maintenant", "B5:B6", "neq", threshold="", bgColor="#FCE4D6", fgColor="#C00000")
    p.rule("planifier", "C5:C6", "neq", threshold="", bgColor="#FFF2CC", fgColor="#7F6000")
    p.rule("deleguer", "B7:B8", "neq", threshold="", bgColor="#DDEBF7", fgColor="#1F4E79")
    p.rule("abandonner", "C7:C8", "neq", threshold="", bgColor="#EDEDED", fgColor="#595959")
    p.rule("retards", "B18", "gt", threshold=0, bgColor="#F8CBAD", fgColor="#C00000")
    p.set("number_styles", {"19,1": {"decimals": 2}})
    p.underline("A27:G27", "medium", "#1F4E79", "top")
    k.widths(A=250, B=100, C=100, D=80, E=70, F=110, G=140, H=80, I=90, J=80, K=70); k.set("frozen", {"rows": 1, "cols": 1})
    k.rule("score", "K2:K41", "data_bar", barColor="#ED7D31")
    k.comment("K1", "Plus la tâche est importante et proche, plus le score monte ; une tâche faite vaut 0.")
    k.comment("G1", "Rempli d'après l'importance et l'échéance, selon le seuil de la feuille Priorités.")
    k.rule("q-maintenant", "G2:G41", "eq", threshold="Faire maintenant", bgColor="#F8CBAD", fgColor="#C00000")
    k.rule("q-planifier", "G2:G41", "eq", threshold="Planifier", bgColor="#FFF2CC", fgColor="#7F6000")
    k.rule("q-deleguer", "G2:G41", "eq", threshold="Déléguer", bgColor="#DDEBF7", fgColor="#1F4E79")
    k.rule("q-faite", "G2:G41", "eq", threshold="Faite", bgColor="#E2EFDA", fgColor="#375623")
    k.valid("echeance", "C2:C41", "date", "warn")
    k.merge("M1:P1"); k.put("M1", "Cochez « Faite » : la tâche quitte la matrice et « Ma journée »."); k.fmt("M1", font_style="italic", color_hex="#595959")
    k.add("text_styles", {"0,12": {"size": 11, "wrap": True}})
    return template("taches-priorites", "Tâches et priorités", "Tasks and priorities",
                    "Matrice urgent / important remplie d'après les échéances, liste « ma journée » construite avec FILTER et SORTBY, retards en rouge, avancement par domaine, un seuil d'urgence.",
                    "An urgent / important matrix filled from due dates, a \"my day\" list built with FILTER and SORTBY, delays in red, progress by area and one urgency threshold.",
                    "productivity", "ListTodo", [p, k])

def epargne_dettes():
    e = Sheet("Épargne", 4)
    e.title("A1", "Objectifs d'épargne", 18)
    e.header(2, 0, ["Objectif", "Montant visé", "Déjà épargné", "Mois", "Taux annuel", "Épargne mensuelle", "Versement possible",
                    "Durée (mois)", "Atteint vers", "Progression"])
    goals = [("Fonds d'urgence", 6000, 1500, 18, 0.03, 200), ("Vacances", 2500, 400, 10, 0.02, 150), ("Voiture", 9000, 2000, 36, 0.025, 180),
             ("Travaux", 12000, 3500, 48, 0.025, 150), ("Études des enfants", 20000, 6000, 120, 0.03, 100), ("Mariage", 8000, 1200, 24, 0.02, 250)]
    for i, (name, target, saved, months, rate, possible) in enumerate(goals):
        n = 4 + i
        e.row(n - 1, 0, [name, target, saved, months, rate, f"=ROUND(-PMT(E{n}/12,D{n},-C{n},B{n}),2)", possible,
                         f"=IF(C{n}>=B{n},0,ROUNDUP(NPER(E{n}/12,-G{n},-C{n},B{n}),0))", f"=EDATE(TODAY(),H{n})", f"=MIN(1,C{n}/B{n})"])
        for col in "BCFG":
            e.fmt(f"{col}{n}", number_format="currency")
        e.fmt(f"E{n}", number_format="percent"); e.fmt(f"I{n}", number_format="date"); e.fmt(f"J{n}", number_format="percent")
    e.put("A11", "Total"); e.fmt("A11", font_weight="bold")
    for col in "BCFG":
        e.put(f"{col}11", f"=SUM({col}4:{col}9)"); e.fmt(f"{col}11", number_format="currency", font_weight="bold")
    e.put("A12", "Effort manquant par mois"); e.put("F12", "=MAX(0,F11-G11)"); e.fmt("F12", number_format="currency")
    e.put("A13", "Objectif le plus lointain"); e.put("F13", "=INDEX(A4:A9,MATCH(MAX(H4:H9),H4:H9,0))")
    floating_chart(e, chart("bar", "{{sheet:0}}", "A3:C9", "A", [{"column": "B", "label": "Montant visé", "color": "#5B9BD5"}, {"column": "C", "label": "Déjà épargné", "color": "#70AD47"}],
                            "Où en sont mes objectifs"), 14, 0, 600, 300)
    e.widths(A=180, B=110, C=110, D=60, E=90, F=130, G=130, H=100, I=110, J=110); e.merge("A1:D1"); e.merge("A12:E12"); e.merge("A13:E13")
    e.money("B4:C9", "F4:G9", "B11:G11", "F12")
    e.comment("F3", "VPM : versement mensuel qui atteint le montant visé dans le nombre de mois.")
    e.comment("H3", "NPM : nombre de mois pour atteindre l'objectif avec le versement possible.")
    e.valid("taux", "E4:E9", "number", min=0, max=0.2); e.valid("mois", "D4:D9", "number", min=1, max=600)
    e.valid("versement", "G4:G9", "number", min=1)
    e.rule("progression", "J4:J9", "data_bar", barColor="#70AD47")
    e.rule("manque", "F12", "gt", threshold=0, bgColor="#FFF2CC", fgColor="#7F6000")
    e.underline("A11:J11", "medium", "#1F4E79", "top")

    d = Sheet("Dettes", 1)
    d.title("A1", "Plan de remboursement", 18)
    d.put("A2", "Méthode"); d.put("B2", "Avalanche"); d.fmt("B2", bg_color_hex="#FFF2CC", font_weight="bold")
    d.put("A3", "Versement supplémentaire"); d.put("B3", 100); d.fmt("B3", number_format="currency", bg_color_hex="#FFF2CC")
    d.header(4, 0, ["Dette", "Capital restant", "Taux", "Mensualité", "Priorité", "Versement", "Mois restants", "Intérêts restants"])
    debts = [("Carte de crédit", 2400, 0.19, 90), ("Prêt étudiant", 8500, 0.04, 160), ("Crédit auto", 6200, 0.06, 210), ("Prêt travaux", 4100, 0.045, 120)]
    for i, (name, balance, rate, pay) in enumerate(debts):
        n = 6 + i
        d.row(n - 1, 0, [name, balance, rate, pay,
                         f'=IF($B$2="Avalanche",RANK(C{n},$C$6:$C$9,0),RANK(B{n},$B$6:$B$9,1))',
                         f"=D{n}+IF(E{n}=1,$B$3,0)", f"=ROUNDUP(NPER(C{n}/12,-F{n},B{n}),0)", f"=ROUND(F{n}*NPER(C{n}/12,-F{n},B{n})-B{n},2)"])
        d.fmt(f"B{n}", number_format="currency"); d.fmt(f"C{n}", number_format="percent")
        for col in "DFH":
            d.fmt(f"{col}{n}", number_format="currency")
        d.fmt(f"E{n}", text_align="center"); d.fmt(f"G{n}", text_align="center")
    d.put("A11", "Dette totale"); d.put("B11", "=SUM(B6:B9)"); d.fmt("B11", number_format="currency", font_weight="bold")
    d.put("A12", "Libre de dettes dans (mois)"); d.put("B12", "=MAX(G6:G9)"); d.fmt("B12", font_weight="bold")
    d.put("A13", "Libre de dettes vers"); d.put("B13", "=EDATE(TODAY(),B12)"); d.fmt("B13", number_format="date")
    d.put("A14", "Intérêts restants"); d.put("B14", "=SUM(H6:H9)"); d.fmt("B14", number_format="currency")
    d.put("A15", "Rembourser d'abord"); d.put("B15", "=INDEX(A6:A9,MATCH(1,E6:E9,0))")
    d.set("scenarios", {"inputs": ["B3"], "outputs": ["B12", "B14"], "scenarios": [
        {"id": "sans", "name": "Sans supplément", "values": {"B3": 0}},
        {"id": "cent", "name": "100 € de plus", "values": {"B3": 100}},
        {"id": "trois-cents", "name": "300 € de plus", "values": {"B3": 300}}]})
    d.set("validation", [{"id": "methode", "range": {"r1": 1, "r2": 1, "c1": 1, "c2": 1}, "type": "list", "mode": "reject", "values": ["Avalanche", "Boule de neige"]}])
    d.widths(A=200, B=130, C=80, D=110, E=80, F=110, G=110, H=130); d.merge("A1:D1")
    d.money("B6:B9", "D6:D9", "F6:F9", "H6:H9", "B11", "B14")
    d.comment("B2", "Avalanche : le taux le plus élevé d'abord ; boule de neige : le plus petit capital d'abord.")
    d.comment("B3", "Ajouté à la mensualité de la dette prioritaire ; les scénarios enregistrés le font varier.")
    d.rule("priorite", "E6:E9", "eq", threshold=1, bgColor="#E2EFDA", fgColor="#375623")
    d.rule("mois", "G6:G9", "data_bar", barColor="#ED7D31")
    d.rule("taux", "C6:C9", "gt", threshold=0.1, bgColor="#F8CBAD", fgColor="#C00000")
    d.valid("supplement", "B3", "number", min=0, max=5000)
    d.underline("A9:H9", "medium", "#1F4E79")
    return template("epargne-dettes", "Épargne et dettes", "Savings and debts",
                    "Épargne mensuelle par objectif (VPM) et sa durée (NPM) avec un graphique flottant, plan de remboursement des dettes (avalanche ou boule de neige) et trois scénarios de versement supplémentaire.",
                    "Monthly saving per goal (PMT) and its duration (NPER) with a floating chart, a loan pay-off plan (avalanche or snowball) with three scenarios of extra payment.",
                    "finance", "Wallet", [e, d])
