"""The shapes of the book's chapters: an order, the working chart of accounts, the accounting rules,
the standards and the guidance notes.

Each body is an endless generator of rendered blocks; the book builder takes blocks until the
chapter has the weight it should and then closes it with paragraphs cut to fit.
"""

import accounts
import prose as words
import rtf

NBSP = "\u00a0"

POLICY_SECTIONS_1 = [
    "Общие положения", "Организация бухгалтерского учета", "Рабочий план счетов и первичные документы",
    "Порядок проведения инвентаризации", "Основные средства", "Нематериальные активы",
    "Научно-исследовательские и опытно-конструкторские работы", "Материально-производственные запасы",
    "Затраты на производство", "Незавершенное производство", "Готовая продукция и товары",
    "Денежные средства и денежные документы", "Расчеты с поставщиками и покупателями",
    "Расчеты с персоналом", "Финансовые вложения", "Кредиты и займы", "Оценочные обязательства",
    "Резервы по сомнительным долгам", "Доходы организации", "Расходы организации",
    "Расходы будущих периодов", "Налог на прибыль и отложенные налоги", "Капитал и резервы",
    "Бухгалтерская отчетность", "События после отчетной даты", "Исправление ошибок",
]
POLICY_SECTIONS_2 = [
    "Операции в иностранной валюте", "Государственная помощь", "Аренда", "Совместная деятельность",
    "Информация по сегментам", "Информация о связанных сторонах", "Прекращаемая деятельность",
    "Налог на добавленную стоимость", "Забалансовые счета", "Внутренний контроль",
    "Хранение документов", "Переходные положения",
]
SUBSECTIONS = [
    "Общие требования", "Документальное оформление", "Оценка при признании", "Последующая оценка",
    "Порядок списания", "Аналитический учет", "Раскрытие информации", "Контроль и ответственность",
    "Особые случаи", "Примеры расчетов", "Налоговые аспекты", "Формы регистров",
]
STANDARD_SECTIONS = [
    "Цель", "Сфера применения", "Определения", "Признание", "Первоначальная оценка",
    "Последующая оценка", "Представление", "Раскрытие информации",
    "Переходные положения и дата вступления в силу",
]
GUIDANCE_SECTIONS = [
    "Общие положения", "Порядок применения", "Профессиональное суждение", "Документальное оформление",
    "Раскрытие информации в отчетности", "Типичные ошибки",
]
ASSET_GROUPS = [
    ("Здания", "30–50"), ("Сооружения и передаточные устройства", "15–25"),
    ("Машины и оборудование", "5–10"), ("Транспортные средства", "5–7"),
    ("Производственный и хозяйственный инвентарь", "3–5"), ("Вычислительная техника", "2–3"),
    ("Многолетние насаждения", "10–20"), ("Прочие основные средства", "3–7"),
]
DOCUMENTS = [
    "Акт о приеме-передаче объекта основных средств", "Товарная накладная", "Счет-фактура",
    "Авансовый отчет", "Приходный кассовый ордер", "Расходный кассовый ордер",
    "Табель учета рабочего времени", "Инвентаризационная опись", "Акт сверки взаиморасчетов",
    "Требование-накладная", "Акт о списании материалов", "Бухгалтерская справка",
]
ROLES = [
    ("Главный бухгалтер", "председатель комиссии"), ("Заместитель главного бухгалтера", "член комиссии"),
    ("Начальник отдела материально-технического снабжения", "член комиссии"),
    ("Заведующий складом", "материально ответственное лицо"), ("Экономист", "секретарь комиссии"),
]
INDICATORS = [
    "Выручка", "Себестоимость продаж", "Валовая прибыль", "Коммерческие расходы",
    "Управленческие расходы", "Прочие доходы", "Прочие расходы", "Прибыль до налогообложения",
    "Текущий налог на прибыль", "Изменение отложенных налоговых активов", "Чистая прибыль",
    "Основные средства", "Запасы", "Дебиторская задолженность", "Денежные средства",
]
PICTURE_CAPTIONS = [
    "Форма первичного документа", "Динамика показателей по годам", "Организационная структура",
    "Изменение показателей в течение периода", "Схема документооборота", "Структура показателя",
]


def money(value):
    text = "{:,}".format(abs(value)).replace(",", NBSP)
    return "(" + text + ")" if value < 0 else text


def _with_extras(w, prose, rng, text):
    """A paragraph's runs, now and then with a footnote, a hyperlink or an emphasised phrase."""
    runs = [(text, "")]
    roll = rng.below(100)
    if roll < 6:
        runs.append(w.footnote(prose.sentence()))
    elif roll == 6 and rng.chance(40):
        runs += [(" Формы документов размещены на сайте ", ""),
                 w.hyperlink("http://www.example.org/forms/%d" % rng.between(100, 999), "www.example.org"),
                 (".", "")]
    elif roll < 14:
        runs += [(" ", ""), (prose.sentence(), "i")]
    return runs


def bullet_list(w, prose, rng, intro):
    out = [w.paragraph(intro)]
    items = rng.between(3, 7)
    dashes = rng.chance(50)
    chosen = []
    while len(chosen) < items:
        item = prose.list_item()
        if item not in chosen:
            chosen.append(item)
    for k, item in enumerate(chosen):
        text = item + ("." if k == items - 1 else ";")
        if dashes:
            out.append(w.list_item(2, None, text))
        else:
            out.append(w.list_item(1, None, text))
    return "".join(out)


def numbered_list(w, prose, rng):
    ls = w.new_numbered_list()
    items = rng.between(3, 6)
    return "".join(w.list_item(ls, k + 1, prose.sentence()[:-1] + (";" if k < items - 1 else "."))
                   for k in range(items))


def lives_table(w, rng):
    rows = [["Группа основных средств", "Срок полезного использования, лет", "Способ начисления амортизации"]]
    for name, years in ASSET_GROUPS:
        rows.append([name, years, rng.choice(["линейный", "линейный", "уменьшаемого остатка"])])
    return w.table([4200, 2300, 2855], rows, align="lcl")


def flow_table(w, rng):
    rows = [["Наименование документа", "Кто составляет", "Срок представления в бухгалтерию", "Кто подписывает"]]
    for name in DOCUMENTS[rng.below(4):]:
        rows.append([name, rng.choice(words.SUBJECTS).capitalize(),
                     rng.choice(["в день совершения операции", "не позднее 3 рабочих дней",
                                 "до 5-го числа следующего месяца", "ежемесячно"]),
                     rng.choice(words.PERSONS).capitalize()])
    return w.table([3100, 2200, 2155, 1900], rows)


def numbers_table(w, rng):
    rows = [["№ п/п", "Показатель", "Отчетный год", "Предыдущий год"],
            [None, None, "тыс." + NBSP + "руб.", "тыс." + NBSP + "руб."]]
    for k, name in enumerate(INDICATORS[:rng.between(5, len(INDICATORS))]):
        a, b = rng.between(-9000, 99000) * 7, rng.between(-9000, 99000) * 7
        rows.append([str(k + 1), name, money(a), money(b)])
    return w.table([800, 4755, 1900, 1900], rows, header_rows=2, align="clrr")


def commission_table(w, rng):
    rows = [["Должность", "Роль в комиссии"]] + [[a, b] for a, b in ROLES[:rng.between(3, len(ROLES))]]
    return w.table([5355, 4000], rows)


def registers_table(w, rng):
    rows = [["Код", "Наименование регистра", "Периодичность"]]
    for k in range(rng.between(4, 9)):
        rows.append(["Р-%02d" % (k + 1), "Ведомость: " + rng.choice(words.OBJECTS),
                     rng.choice(["ежемесячно", "ежеквартально", "ежегодно"])])
    return w.table([1200, 6155, 2000], rows, align="clc")


def formula(w, rng):
    """A calculation typed inline, with signs the code page does not have."""
    a, b = rng.between(12, 480) * 1000, rng.between(2, 20)
    return w.paragraph([("Пример: ", "b"), ("%s руб. \u00d7 %d%% / 100 = %s руб.; при сроке \u2265 12 месяцев "
                                              "обязательство относится к долгосрочным." % (
                                                  money(a), b, money(a * b // 100)), "")])


TABLES = [lives_table, flow_table, numbers_table, commission_table, registers_table]


def _extra(w, prose, rng):
    roll = rng.below(100)
    if roll < 22:
        return bullet_list(w, prose, rng, prose.sentence()[:-1] + ":")
    if roll < 34:
        return w.paragraph(prose.sentence()[:-1] + ":") + numbered_list(w, prose, rng)
    if roll < 56:
        w.tables += 1
        return (w.paragraph(prose.sentence()) + w.paragraph([("Таблица %d" % w.tables, "i")], rtf.RIGHT)
                + rng.choice(TABLES)(w, rng))
    if roll < 64:
        return formula(w, rng)
    if roll < 74:
        term, text = prose.definition()
        return w.paragraph([(term, "b"), (" — " + text, "")])
    return ""


def policy_body(w, prose, rng, title, sections):
    yield w.heading(0, title)
    yield w.paragraph([("УТВЕРЖДЕНО приказом руководителя организации", "")], rtf.RIGHT)
    for _ in range(2):
        yield w.paragraph(prose.paragraph())
    number = 0
    while True:
        for name in sections:
            number += 1
            yield w.heading(1, "%d. %s" % (number, name))
            start = rng.below(len(SUBSECTIONS))
            for s in range(rng.between(6, len(SUBSECTIONS))):
                yield w.heading(2, "%d.%d. %s" % (number, s + 1, SUBSECTIONS[(start + s) % len(SUBSECTIONS)]))
                for p in range(rng.between(6, 22)):
                    label = "%d.%d.%d. " % (number, s + 1, p + 1)
                    yield w.paragraph(_with_extras(w, prose, rng, label + prose.paragraph(1, 4)))
                    if rng.chance(20):
                        yield _extra(w, prose, rng)
        sections = ["Приложение %d. %s" % (k + 1, n) for k, n in enumerate(SUBSECTIONS)]


def standard_body(w, prose, rng, title, scale):
    yield w.heading(0, title)
    yield w.paragraph([("Текст приводится в редакции, применяемой организацией", "i")], rtf.CENTERED)
    n = 0
    for section in STANDARD_SECTIONS:
        yield w.heading(1, section)
        if section == "Определения":
            yield w.paragraph("В настоящем документе используются следующие термины:")
            for term in words.TERMS[rng.below(8):][:rng.between(8, 18)]:
                term, text = prose.definition(term)
                yield w.paragraph([(term, "b"), (" — " + text, "")])
            continue
        for _ in range(rng.between(3, 9) * scale):
            n += 1
            yield w.paragraph(_with_extras(w, prose, rng, "%d. %s" % (n, prose.paragraph(1, 4))))
            if rng.chance(25):
                yield _extra(w, prose, rng)
    yield w.heading(1, "Приложение А. Руководство по применению")
    for k in range(rng.between(10, 30) * scale):
        yield w.paragraph(_with_extras(w, prose, rng, "А%d. %s" % (k + 1, prose.paragraph(2, 5))))
        if rng.chance(20):
            yield _extra(w, prose, rng)
    yield w.heading(1, "Приложение Б. Иллюстративные примеры")
    example = 0
    while True:
        example += 1
        yield w.heading(2, "Пример %d. %s" % (example, prose.phrase()))
        yield w.paragraph(prose.paragraph(2, 4))
        yield numbers_table(w, rng)
        yield w.paragraph([("Решение. ", "b"), (prose.paragraph(2, 5), "")])
        if rng.chance(40):
            yield _extra(w, prose, rng)


def guidance_body(w, prose, rng, title, scale):
    yield w.heading(0, title)
    yield w.paragraph(prose.paragraph())
    for k, section in enumerate(GUIDANCE_SECTIONS):
        yield w.heading(1, "%d. %s" % (k + 1, section))
        for p in range(rng.between(4, 12) * scale):
            yield w.paragraph(_with_extras(w, prose, rng, "%d.%d. %s" % (k + 1, p + 1, prose.paragraph(1, 4))))
            if rng.chance(20):
                yield _extra(w, prose, rng)
    yield w.heading(1, "%d. Вопросы и ответы" % (len(GUIDANCE_SECTIONS) + 1))
    question = 0
    while True:
        question += 1
        yield w.paragraph([("Вопрос %d. " % question, "b"), (prose.sentence()[:-1] + "?", "i")])
        yield w.paragraph([("Ответ. ", "b"), (prose.paragraph(2, 6), "")])
        if rng.chance(15):
            yield _extra(w, prose, rng)


ORDER_APPROVALS = [
    "Утвердить прилагаемое Положение об учетной политике для целей бухгалтерского учета.",
    "Утвердить рабочий план счетов бухгалтерского учета (приложение 1).",
    "Утвердить формы первичных учетных документов и регистров бухгалтерского учета (приложение 2).",
    "Утвердить график документооборота (приложение 3).",
    "Утвердить состав постоянно действующей инвентаризационной комиссии (приложение 4).",
    "Утвердить перечень лиц, имеющих право подписи первичных учетных документов (приложение 5).",
]
ORDER_VERBS = ["Установить, что", "Определить, что", "Считать, что", "Довести до сведения работников, что"]


def order_body(w, prose, rng, title, state):
    yield w.paragraph([("Общество с ограниченной ответственностью «Образец»", "b")], rtf.CENTERED)
    yield w.paragraph([("ПРИКАЗ", "b")], rtf.CENTERED)
    yield w.paragraph([("«28» декабря 2019" + NBSP + "г.\t\t\t\t\t\t\t№" + NBSP + "112-П", "")])
    yield w.heading(1, title)
    yield w.paragraph(prose.paragraph(2, 3))
    yield w.paragraph([("ПРИКАЗЫВАЮ:", "b")])
    n = 0
    while True:
        n += 1
        if n <= len(ORDER_APPROVALS):
            text = ORDER_APPROVALS[n - 1]
        else:
            sentence = prose.sentence()
            text = rng.choice(ORDER_VERBS) + " " + sentence[0].lower() + sentence[1:]
        state["n"] = n
        yield order_point(w, n, text)


def order_point(w, n, text):
    return w.paragraph("%d. %s" % (n, text))


def order_tail(w, rng):
    names = ["А." + NBSP + "П." + NBSP + "Петрова", "С." + NBSP + "В." + NBSP + "Сидоров",
             "Н." + NBSP + "К." + NBSP + "Ковалева", "Е." + NBSP + "М." + NBSP + "Морозов"]
    out = [w.paragraph("Контроль за исполнением настоящего приказа оставляю за собой."),
           w.paragraph([("Генеральный директор\t\t\t\t\tИ." + NBSP + "И." + NBSP + "Образцов", "b")]),
           w.paragraph([("С приказом ознакомлены:", "b")])]
    for (role, _), name in zip(ROLES, names):
        out.append(w.paragraph("%s\t%s\t____________\t28.12.2019" % (role, name), rtf.RIGHT))
    return "".join(out)


def chart_body(w, prose, rng, title):
    yield w.heading(0, title)
    for _ in range(3):
        yield w.paragraph(prose.paragraph(2, 4))
    rows = [["Наименование счета", "Номер счета", "Субсчет", "Аналитический учет"]]
    for section, items in accounts.CHART:
        rows.append([[(section, "b")], "", "", ""])
        for number, name, subs, analytics in items:
            rows.append([name, number, "", analytics])
            for sub, sub_name in subs:
                rows.append([sub_name, "", sub, analytics])
    yield w.table([4300, 1100, 1100, 2855], rows, align="lccl")
    yield w.heading(1, "Порядок применения отдельных счетов")
    while True:
        for _, items in accounts.CHART:
            for number, name, subs, analytics in items:
                yield w.heading(2, "Счет %s «%s»" % (number, name))
                for _ in range(rng.between(1, 3)):
                    yield w.paragraph(prose.paragraph(2, 4))
                if subs:
                    yield w.paragraph("К счету открываются субсчета:") + "".join(
                        w.list_item(2, None, "%s «%s»%s" % (sub, sub_name, ";" if k < len(subs) - 1 else "."))
                        for k, (sub, sub_name) in enumerate(subs))
