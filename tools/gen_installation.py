#!/usr/bin/env python3
"""Writes the instrument's definition set (installation/KPEDITOR/KT5_7/) from readable tables.

The parameter names, their groups and addresses come from the console's compiled-in name list
(console/component/parameternames.cpp), so the set and the console cannot disagree; everything
else comes from tools/installation_tables/. Files are Latin-1 with CR LF line ends.

    gen_installation.py [output folder]    (default: the checked-in installation folder)
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "installation_tables"))

import boards  # noqa: E402
import container as qz  # noqa: E402
import effects  # noqa: E402
import links  # noqa: E402
import memory_map  # noqa: E402
import parameters  # noqa: E402
import styles  # noqa: E402
import voice_memory as vm  # noqa: E402

NAME_SOURCE = os.path.join(ROOT, "console", "component", "parameternames.cpp")
DEFAULT_OUT = os.path.join(ROOT, "installation", "KPEDITOR", "KT5_7")
MAX_DUMP = 127  # byte counts travel as plain 7-bit bytes


class DefinitionError(Exception):
    pass


def check(condition, message):
    if not condition:
        raise DefinitionError(message)


# ---------------------------------------------------------------- name table

def read_name_groups(path=NAME_SOURCE):
    """{group: (block, {param: name})} from the compiled-in name list."""
    text = open(path, encoding="utf-8").read()
    groups = {}
    for name, block, body in re.findall(r'\{"(k\w+)", (0x[0-9A-Fa-f]+), \{(.*?)\n    \}\}',
                                        text, re.S):
        params = {}
        # A parameter's second name (the name table's alone) leaves its first one in place.
        for n, p in re.findall(r'\{"(\w+)", (\d+)(?:, \w+)?\}', body):
            params.setdefault(int(p), n)
        groups[name] = (int(block, 16), params)
    return groups


# ---------------------------------------------------------------- values

def first_match(rules, name, fallback):
    for pattern, value in rules:
        if re.search(pattern, name):
            return value
    return fallback


def display_name(ident):
    """kNrmElmFilterCutoffFreq -> "Filter Cutoff Freq"."""
    s = re.sub(r"^k(Nrm|Drm|Plg)(Com|Elm|Key|Aud|NtvB\d|Ntv)?", "", ident)
    s = re.sub(r"(?<=[a-z0-9])(?=[A-Z])", " ", s)
    return s or ident


def style_number(value, resolve):
    return resolve(value) if isinstance(value, str) else value


def midi_bytes(value, size, assign):
    """The MIDI form of a data value, size bytes, every byte 7-bit."""
    if isinstance(value, tuple):
        out = list(value)
    elif isinstance(assign, str):
        entries, _ = styles.ASSIGN_LISTS[assign]
        out = list(entries[value])
    elif assign == 4:
        out = [(value >> 7) & 0x7F, value & 0x7F]
    else:
        out = [value]
    check(len(out) <= size, f"value {value} needs {len(out)} bytes, the parameter has {size}")
    out = [0] * (size - len(out)) + out
    check(all(0 <= b < 0x80 for b in out), f"value {value} is no 7-bit MIDI form")
    return out


class Param:
    def __init__(self, address, offset, size, name, kind=None):
        self.address, self.offset, self.size, self.name = address, offset, size, name
        self.link = -1
        if kind is None:  # reserve byte: hidden
            self.lo, self.hi, self.default = [0] * size, [0] * size, [0] * size
            self.assign, self.display, self.assign_kind = 0, -1, 0
            return
        lo, hi, default, display, assign = parameters.KINDS[kind]
        self.assign_kind = assign
        self.lo = midi_bytes(lo, size, assign)
        self.hi = midi_bytes(hi, size, assign)
        self.default = midi_bytes(default, size, assign)
        self.assign = style_number(assign, styles.assign_style)
        self.display = style_number(display, styles.table_style)


def effect_default(ident):
    """Index of the slot's default type for an effect type parameter."""
    slot = re.search(r"(Rev|Cho|InsA|InsB)Type$", ident).group(1)
    codes = [c for c, _ in effects.EFFECT_TYPES]
    return codes.index(effects.SLOT_DEFAULTS[slot])


def make_param(address, offset, ident):
    size = first_match(parameters.SIZES, ident, 1)
    kind = first_match(parameters.KIND_RULES, ident, "plain")
    p = Param(address, offset, size, display_name(ident), kind)
    if kind == "effect_type":
        p.default = midi_bytes(effect_default(ident), size, "EffTypes")
    elif kind == "name":
        position = int(re.search(r"(\d+)$", ident).group(1)) - 1
        p.default = [ord(parameters.INIT_VOICE_NAME.ljust(10)[position])]
    p.ident = ident
    return p


# ---------------------------------------------------------------- blocks

class Block:
    def __init__(self, section, name):
        self.section, self.name = section, name
        self.ranges = []  # (low, high) three-byte addresses
        self.params = []

    @property
    def size(self):
        return sum(p.size for p in self.params)


def segment_prefix(groups, group, channel, native_base):
    if group is None:
        return native_base >> 8, native_base & 0xFF
    block, _ = groups[group]
    if block > 0xFF:
        return block >> 8, block & 0xFF
    check(channel is not None, f"{group} needs a channel")
    return block, channel


def build_block(groups, section, segments, channel, name=None, native_base=0x4C20):
    blk = Block(section, name or section)
    offset = 0
    for group, first, last in segments:
        b0, b1 = segment_prefix(groups, group, channel, native_base)
        named = groups[group][1] if group else {}
        blk.ranges.append(((b0, b1, first), (b0, b1, last)))
        pos = first
        while pos <= last:
            address = (b0, b1, pos)
            if pos in named:
                p = make_param(address, offset, named[pos])
                check(pos + p.size - 1 <= last, f"{named[pos]} runs past its range")
            else:
                p = Param(address, offset, 1, "Reserved")
                if group is None:
                    p.name = f"Native {pos:02X}"
            blk.params.append(p)
            offset += p.size
            pos += p.size
    check(len(blk.params) <= 255, f"{section}: too many parameters")
    return blk


def build_voice_kinds(groups):
    kinds = []
    for word, plan in memory_map.voice_kinds():
        kinds.append((word, [build_block(groups, n, segs, ch) for n, segs, ch in plan]))
    return kinds


def hexa(address):
    return "".join(f"{b:02X}" for b in address)


def block_lines(blk):
    step = blk.size
    lines = [f"[{blk.section}]", f"MemSize={blk.size}", "midi=0",
             f"adrsInfoSize={len(blk.ranges)}"]
    for i, (low, high) in enumerate(blk.ranges):
        lines.append(f"info{i}={hexa(low)},{hexa(high)},000000,000000,{step}")
    lines += [f"Name={blk.name}", f"BlkPrmSize={len(blk.params)}", f"size={blk.size}"]
    line = 0
    for p in blk.params:
        info = next(i for i, (lo, hi) in enumerate(blk.ranges) if lo <= p.address <= hi)
        for j in range(p.size):
            lines.append(f"{line}={hexa(p.address)},{info},{p.offset},{p.size},"
                         f"{p.lo[j]:02X},{p.hi[j]:02X},{p.default[j]:02X},"
                         f"{p.assign},{p.display},{p.link},{p.name}")
            line += 1
    return lines


# ---------------------------------------------------------------- sections

def list_section(name, items, extra=()):
    lines = [f"[{name}]", *extra, f"size={len(items)}"]
    lines += [f"{i}={item}" for i, item in enumerate(items)]
    return lines


def string_tables(tables, suffix=""):
    lines = list_section("DispStyleList", [n + suffix for n in tables])
    for name, (width, entries) in tables.items():
        lines += [f"[{name}{suffix}]", "szPrm=0", f"size={len(entries)}"]
        check(all("," not in text for _, text in entries), f"{name}: a text holds a comma")
        lines += [f"{i}={v:0{2 * width}X},{text}" for i, (v, text) in enumerate(entries)]
    return lines


def assign_lists():
    names = list(styles.ASSIGN_LISTS)
    infos = [f"0,{len(styles.ASSIGN_LISTS[n][0]) - 1},{i}" for i, n in enumerate(names)]
    lines = list_section("AssignStyleList", infos)
    lines += list_section("AssignStyleDataList", [f"As{n}" for n in names])
    for n in names:
        entries, width = styles.ASSIGN_LISTS[n]
        lines += [f"[As{n}]", f"prmSize={width}", f"size={len(entries)}"]
        lines += [f"{i}={''.join(f'{b:02X}' for b in e)}" for i, e in enumerate(entries)]
    return lines


def header_templates():
    names = ["HdrNormal", "HdrDrum", "HdrPlugin"]
    lines = list_section("LibHdrTplList", names)
    cat = styles.table_style("Category")
    for name, element in zip(names, vm.KIND_ELEMENT):
        lines += [f"[{name}]", "size=3",
                  f"0=1,3,0,{element:02X}7000,{element:02X}7000,10,0,Name",
                  "1=0,0,0,00,00,1,3,No.",
                  f"2=0,3,0,{element:02X}700C,{element:02X}700C,1,{cat},Category"]
    return lines


def midi_formats():
    lines = ["[midi_format]", "size=1", "0=0,1,2,3"]
    formats = [("FmtPrmChange", "F043107F00", -1, 5, "-1,0"),
               ("FmtPrmRequest", "F043307F00", -1, 5, "-1,0"),
               ("FmtBulkRequest", "F043207F00", -1, 5, "-1,0"),
               ("FmtBulkDump", "F043007F00", 5, 7, "5,0")]
    lines += list_section("midi_format_list", [f[0] for f in formats])
    for name, template, count_pos, adrs_pos, checksum in formats:
        lines += [f"[{name}]", "midi_type=0", f"midi_format={len(template) // 2},{template}",
                  "device_num_pos=2", f"byte_count_pos={count_pos}", f"adrs_pos={adrs_pos}",
                  f"checksum={checksum}", "header=0", "adrsLen=3", "modify_flag=0"]
    return lines


def bank_address(bank, voices):
    return f"0E{bank:02X}00,0E{bank:02X}00,0E{bank:02X}{voices - 1:02X}"


def footer_address(bank, voices):
    return f"0F{bank:02X}00,0F{bank:02X}00,0F{bank:02X}{voices - 1:02X}"


def voice_memory(kinds):
    lines = list_section("bank_block_adrs_list", [f"Bank{w.replace('-', '')}" for w, _ in kinds])
    for word, blocks in kinds:
        lines += list_section(f"Bank{word.replace('-', '')}",
                              [f"0,{hexa(b.ranges[0][0])}" for b in blocks])
    cats = [f"Category{i}" for i in range(len(vm.CATEGORIES))]
    lines += list_section("voice_memory_category", cats)
    for i, (name, tpl, count, edit, preset) in enumerate(vm.CATEGORIES):
        element = vm.KIND_ELEMENT[tpl]
        blocks = kinds[tpl][1]
        lines += [f"[Category{i}]", "current=0", f"name={name}",
                  f"voice_name_adrs=0,{element:02X}7000,10,0",
                  f"voice_cate_adrs=0,{element:02X}700C,0,0", f"voice_num={count}",
                  f"template={tpl}", f"edit={int(edit)}", "name_duplicate=1",
                  f"preset_voice={int(preset)}", f"size={len(blocks)}"]
        lines += [f"{j}=0,{hexa(b.ranges[0][0])}" for j, b in enumerate(blocks)]
    lines += ["[voice_memory_template]", "size=0"]
    headers = []
    for tpl, bank in enumerate(vm.EDIT_BUFFER_BANK):
        headers.append((bank, 1, vm.EDIT_BUFFER_CATEGORY[tpl]))
    for i, (_, _, count, _, _) in enumerate(vm.CATEGORIES[:vm.EDIT_BUFFER_CATEGORY[0]]):
        headers.append((i, count, i))
    lines += list_section("header", [f"0,{bank_address(b, n)},2,{c}" for b, n, c in headers])
    lines += list_section("hooter", [f"0,{footer_address(b, n)},2,{c}" for b, n, c in headers])
    return lines


def multiple_bulk_control():
    frame = vm.STORAGE_FRAME_BANK
    banks = set(vm.EDIT_BUFFER_BANK) | set(range(len(vm.CATEGORIES)))
    check(frame not in banks, f"storage frame bank {frame:02X} is a voice bank")
    header = f"0E{frame:02X}00"
    footer = f"0F{frame:02X}00"
    return ["[multiple_bulk_control]", f"WaitTime={vm.MULTIPLE_WAIT_TIME}",
            f"header0=0,{header},{header},{header},0", f"footer0=0,{footer},{footer},{footer},0"]


def bulk_lists(kinds):
    user = vm.CATEGORIES[:vm.USER_BANKS]
    lines = list_section("bulk_req_list", [f"Req{i}" for i in range(len(user))],
                         extra=[f"time_out={vm.TIME_OUT}", f"ReqWaitTime={vm.REQ_WAIT_TIME}"])
    for i, (name, _, count, _, _) in enumerate(user):
        lines += [f"[Req{i}]", f"name={name}", "size=1", f"0=0,{bank_address(i, count)},1"]
    lines += list_section("bulk_out_list", [f"{name},1,{i}" for i, (name, *_) in enumerate(user)])
    lines += list_section("bulk_out_item_list", [f"Out{i}" for i in range(len(user))])
    for i, (name, tpl, count, _, _) in enumerate(user):
        blocks = kinds[tpl][1]
        lines += [f"[Out{i}]", f"header=0,{bank_address(i, count)}",
                  f"hooter=0,{footer_address(i, count)}", f"blkSize={len(blocks)}",
                  f"LibCateNo={i}", f"size={len(blocks)}"]
        lines += [f"{j}=0,{hexa(b.ranges[0][0])},000000,000000" for j, b in enumerate(blocks)]
    lines += list_section("bulk_out_current_list", [f"OutCurrent{t}" for t in range(len(kinds))])
    for tpl, (_, blocks) in enumerate(kinds):
        bank = vm.EDIT_BUFFER_BANK[tpl]
        lines += [f"[OutCurrent{tpl}]", f"header=0,{bank_address(bank, 1)}",
                  f"hooter=0,{footer_address(bank, 1)}", f"blkSize={len(blocks)}",
                  f"size={len(blocks)}"]
        lines += [f"{j}=0,{hexa(b.ranges[0][0])},000000,000000" for j, b in enumerate(blocks)]
    lines += ["[EditBuffSelPrmChngList]", "size=0", "mode=2"]
    lines += multiple_bulk_control()
    presets = [(i, c) for i, c in enumerate(vm.CATEGORIES) if c[4]]
    lines += ["[preset_info]", f"preset_file={vm.PRESET_FILE}"]
    lines += ["[preset_bulk_req_list]", f"time_out={vm.TIME_OUT}",
              f"ReqWaitTime={vm.REQ_WAIT_TIME}", "size=1", "0=PresetReq0",
              "[PresetReq0]", "name=Preset Voices", f"size={len(presets)}"]
    lines += [f"{j}=0,{bank_address(i, c[2])},1" for j, (i, c) in enumerate(presets)]
    return lines


def library_layout():
    lib = vm.LIBRARY
    # The editor's own library files are "*.vxa"; the extra extension lets a plug-in library
    # open them, since the controller names no library extension of its own.
    lines = ["[libraryfile_Com]", "file_extension=vxa", "file_filter_w=KT5/KT7 Library (*.vxa)",
             "file_filter_r=KT5/KT7 Library (*.vxa)", f"fileSize={lib['fileSize']}",
             "ex_extensions_size=1", "0=vxa"]
    for section, key in (("libraryfile_Header", "header"),
                         ("libraryfile_VoiceHeader", "voice_header")):
        off, size, text = lib[key]
        lines += [f"[{section}]", f"mem_offset={off}", f"mem_size={size}", f"header={text}"]
    off, size, dsize, entries = lib["directory"]
    lines += [f"[libraryfile_Directory]", f"mem_offset={off}", f"mem_size={size}",
              f"directorySize={dsize}", f"size={len(entries)}"]
    lines += [f"{i}={c},{n},{o}" for i, (c, n, o) in enumerate(entries)]
    off, size, areas = lib["voice_data"]
    lines += ["[library_Voice_Data]", f"mem_offset={off}", f"mem_size={size}",
              f"size={len(areas)}"]
    lines += [f"{i}={','.join(str(x) for x in a)}" for i, a in enumerate(areas)]
    return lines


def main_definition(groups, kinds, extra_blocks, link_sections, container_info):
    all_blocks = [b for _, blocks in kinds for b in blocks] + extra_blocks
    lines = header_templates() + midi_formats()
    lines += ["[common_info]", "edit_mode=1", "preset_mode=1"]
    lines += list_section("block_list", [b.section for b in all_blocks])
    for b in all_blocks:
        lines += block_lines(b)
    lines += link_sections
    lines += voice_memory(kinds) + bulk_lists(kinds)
    lines += string_tables(styles.TABLES) + assign_lists() + library_layout()
    lines += container_sections(container_info)
    return lines


# ---------------------------------------------------------------- container templates

def u32(v):
    return v.to_bytes(4, "big")


def container_categories():
    """(category, pair, first record, voices) of the stored banks, in category order."""
    out, used = [], [0] * len(qz.PAIRS)
    for c, (_, tpl, count, _, _) in enumerate(vm.CATEGORIES[:vm.USER_BANKS]):
        out.append((c, tpl, used[tpl], count))
        used[tpl] += count
    return out, used


def chunk(cid, records, data=b""):
    body = b"".join(records) + data
    check(all(len(r) == qz.RECORD for r in records), f"chunk {cid}: a record is not 32 bytes")
    head = cid.encode("ascii") + u32(qz.CHUNK_HEAD + len(body)) + u32(len(records)) \
        + u32(qz.RECORD)
    return head.ljust(qz.CHUNK_HEAD, b"\0") + body


def container_template():
    """The template file: every stored voice has its root, entry and data records, and its
    data room of the voice's record size."""
    cats, used = container_categories()
    blank_name = b" " * qz.NAME_FIELD
    root = [(u32(sum(used))[2:] + bytes([len(cats)])).ljust(qz.RECORD, b"\0")]
    entries = [[] for _ in qz.PAIRS]
    for c, pair, first, count in cats:
        for v in range(count):
            fixed = bytes([pair, c]) + v.to_bytes(2, "big")
            root.append(fixed.ljust(qz.NAME_FIELD, b"\0") + blank_name)
            entries[pair].append(blank_name + (c.to_bytes(2, "big") + v.to_bytes(2, "big"))
                                 .ljust(qz.RECORD - qz.NAME_FIELD, b"\0"))
    chunks = [chunk(qz.ROOT[1], root)]
    for pair, (entry_id, data_id) in enumerate(qz.PAIRS):
        size = vm.RECORD_SIZE[pair]
        start = qz.CHUNK_HEAD + qz.RECORD * used[pair]
        data = [(u32(i) + u32(size) + u32(start + i * size)).ljust(qz.RECORD, b"\0")
                for i in range(used[pair])]
        chunks += [chunk(entry_id, entries[pair]), chunk(data_id, data, bytes(size * used[pair]))]
    ids = [qz.ROOT[1]] + [i for p in qz.PAIRS for i in p]
    info = 1 + 8 * len(ids)
    offset = -(-(qz.FILE_HEADER_SIZE + info) // qz.CHUNK_ALIGN) * qz.CHUNK_ALIGN
    table, body = bytes([len(ids)]), b""
    for cid, c in zip(ids, chunks):
        table += cid.encode("ascii") + u32(offset + len(body))
        body += c.ljust(-(-len(c) // qz.CHUNK_ALIGN) * qz.CHUNK_ALIGN, b"\0")
    total = offset + len(body)
    header = qz.MAGIC + u32(qz.VERSION) + u32(total) + qz.TITLE.ljust(16, b"\0") + u32(len(ids))
    check(len(header) == qz.FILE_HEADER_SIZE, "container header size")
    head = (header + table).ljust(offset, b"\0")
    return head + body, info


def duplicate_template():
    title = qz.DUPLICATE_TITLE.ljust(32, b"\0")
    return qz.DUPLICATE_MAGIC + u32(qz.VERSION) + u32(12 + len(title)) + title


def container_sections(info_size):
    cats, _ = container_categories()
    lines = ["[QZBK_Format]", f"DataFile={qz.DATA_FILE}", f"DuplicateFile={qz.DUPLICATE_FILE}",
             f"FileHeaderSize={qz.FILE_HEADER_SIZE}", f"ChunkInformationSize={info_size}"]
    lines += list_section("QZBK_CHUNK_INFO", [f"{e},{d}" for e, d in qz.PAIRS],
                          extra=[f"root={qz.ROOT[0]},{qz.ROOT[1]},{qz.ROOT_DATA_POSITION}"])
    lines += list_section("QZBK_DATA_INFO", [f"{pair},{first}" for _, pair, first, _ in cats])
    return lines


# ---------------------------------------------------------------- links

LINK_MASK = "FFFF00"  # a dependent keeps the driver's first two address bytes


def known_style(display):
    return display in (-1,) or 0 <= display <= 37 or 100 <= display < 100 + len(styles.TABLES)


def hidden_names(sets):
    """Name of each dependent while hidden: its visible name when every set agrees on one."""
    names = []
    for position in zip(*(items for _, items in sets)):
        shown = {item[0] for item in position if item is not None}
        names.append(shown.pop() if len(shown) == 1 else "Reserved")
    return names


def to_data(midi, assign):
    """Data form of MIDI-form bytes under a built-in or user assign style."""
    if assign >= 100:
        entries, _ = list(styles.ASSIGN_LISTS.values())[assign - 100]
        return entries.index(tuple(midi))
    if assign == 4:
        return midi[-2] << 7 | midi[-1]
    value = 0
    for b in midi:
        value = value << 8 | b
    return value


def check_texts(name, lo, hi, assign, display, board_tables=None):
    """A string-table display needs a text for every value the limits allow."""
    if display < 100:
        return
    if display >= FIRST_BOARD_STYLE:
        _, entries = list(board_tables.values())[display - FIRST_BOARD_STYLE]
        sparse = False
    else:
        table = list(styles.TABLES)[display - 100]
        _, entries = styles.TABLES[table]
        sparse = table in styles.SPARSE_TABLES
    keys = {v for v, _ in entries}
    low, high = to_data(lo, assign), to_data(hi, assign)
    values = (low, high) if sparse else range(low, high + 1)
    missing = [v for v in values if v not in keys]
    check(not missing, f"{name}: display style {display} has no text for {missing[:4]}")


def item_lines(item, dependent, hidden_name):
    """Lines of one init-data item for `dependent`; None hides it and keeps its limits."""
    size = dependent.size
    if item is None:
        name, lo, hi, default = hidden_name, dependent.lo, dependent.hi, None
        assign, display = dependent.assign, -1
    else:
        name, lo, hi, default, assign, display = item
        lo, hi = midi_bytes(lo, size, assign), midi_bytes(hi, size, assign)
        default = None if default is None else midi_bytes(default, size, assign)
        assign, display = style_number(assign, styles.assign_style), \
            style_number(display, styles.table_style)
    check(known_style(display), f"link item {name}: display style {display} does not exist")
    check(assign in range(0, 9) or 100 <= assign < 100 + len(styles.ASSIGN_LISTS),
          f"link item {name}: assign style {assign} does not exist")
    check(lo <= hi, f"link item {name}: minimum above maximum")
    if display != -1:
        check_texts(f"link item {name}", lo, hi, assign, display)
    if default is None:  # no value: the dependent keeps its own
        default = [0xFF] * size
    check("," not in name, f"link item {name}: a name holds a comma")
    lines = [f"{size:X},{lo[0]:02X},{hi[0]:02X},{default[0]:02X},{assign},{display},{name}"]
    lines += [f"{j:X},{lo[j]:02X},{hi[j]:02X},{default[j]:02X}" for j in range(1, size)]
    return lines, (lo, hi, default, assign, display, name)


def driver_value(driver):
    """Data form of a driving parameter's default."""
    if isinstance(driver.assign_kind, str):
        entries, _ = styles.ASSIGN_LISTS[driver.assign_kind]
        return entries.index(tuple(driver.default))
    if driver.assign_kind == 4:
        return driver.default[0] << 7 | driver.default[1]
    return driver.default[-1]


def build_links(blocks):
    """The four link sections. Links also give the dependents their starting state from the
    driver's default value, so a fresh voice reads as the instrument's defaults."""
    params = {p.address: p for b in blocks for p in b.params}
    set_numbers = {}  # rendered set -> number; equal sets are shared
    maps, address_lists, starts = [], [], []
    for number, (name, driver_rule, dependents, send, make_sets) in enumerate(links.LINKS):
        made = make_sets()
        hidden = hidden_names(made)
        drivers = [p for p in params.values()
                   if hasattr(p, "ident") and re.search(driver_rule, p.ident)]
        check(drivers, f"link {name} has no driving parameter")
        address_lists.append((name, [f"0,0000{d:02X},{LINK_MASK}" for d in dependents]))
        keyed = None
        for driver in drivers:
            check(driver.link == -1, f"{driver.ident} drives two links")
            driver.link = number
            deps = []
            for d in dependents:
                address = driver.address[:2] + (d,)
                check(address in params, f"link {name}: {hexa(address)} is no parameter")
                deps.append(params[address])
            check(driver_value(driver) in dict(made), f"{driver.ident}: its default selects no set")
            driver_keys = {}
            for value, items in made:
                check(len(items) == len(deps), f"link {name}: set {value} misfits its addresses")
                rendered = [item_lines(*i) for i in zip(items, deps, hidden)]
                key = hexa(midi_bytes(value, driver.size, driver.assign_kind))
                check(key not in driver_keys, f"link {name}: key {key} repeats")
                body = (send, len(rendered), tuple(l for lines, _ in rendered for l in lines))
                driver_keys[key] = set_numbers.setdefault(body, len(set_numbers))
                if value == driver_value(driver):
                    # Hidden items are left out: the file shows every parameter, and the
                    # links hide what the current values leave unused when applied.
                    starts += [(dep, fields) for dep, item, (_, fields)
                               in zip(deps, items, rendered) if item is not None]
            check(keyed is None or driver_keys == keyed,
                  f"link {name}: dependents of {driver.ident} differ from the other drivers'")
            keyed = driver_keys
        maps.append((name, list(keyed.items())))
    for dep, (lo, hi, default, assign, display, name) in starts:
        dep.lo, dep.hi, dep.assign, dep.display, dep.name = lo, hi, assign, display, name
        if default[0] != 0xFF:
            dep.default = default
    set_bodies = list(set_numbers)
    lines = list_section("InitLinkList", [f"{i},{i}" for i in range(len(links.LINKS))])
    lines += list_section("Init adrs", [f"Adrs{n}" for n, _ in address_lists])
    for n, entries in address_lists:
        lines += list_section(f"Adrs{n}", entries)
    lines += list_section("Init data", [f"InitSet{i}" for i in range(len(set_bodies))])
    for i, (send, count, body) in enumerate(set_bodies):
        lines += [f"[InitSet{i}]", f"prmSize={count},{int(send)}", f"size={len(body)}"]
        lines += [f"{j}={l}" for j, l in enumerate(body)]
    lines += list_section("InitDataMapList", [f"Map{n}" for n, _ in maps])
    for n, entries in maps:
        lines += list_section(f"Map{n}", [f"{k},{v}" for k, v in entries])
    return lines


# ---------------------------------------------------------------- boards and extras

FIRST_BOARD_STYLE = 500


def board_value_texts(blk):
    """Applies the board rules to the board block; answers the board's own tables in style
    order."""
    tables = {}
    for p in blk.params:
        rule = first_match(boards.BOARD_RULES, getattr(p, "ident", ""), None)
        if rule is None:
            continue
        check(p.size <= 2, f"{p.ident}: board rules are for one- and two-byte parameters")
        lo, hi, default, display = rule
        p.assign = 4 if p.size == 2 else 0
        p.lo, p.hi, p.default = (midi_bytes(v, p.size, p.assign) for v in (lo, hi, default))
        if isinstance(display, str) and display not in styles.TABLES:
            check(display in boards.BOARD_TABLES, f"{p.ident}: no table {display}")
            tables.setdefault(display, boards.BOARD_TABLES[display])
            display = FIRST_BOARD_STYLE + list(tables).index(display)
        p.display = style_number(display, styles.table_style)
        check_texts(p.ident, p.lo, p.hi, p.assign, p.display, tables)
    return tables


def board_files(groups):
    files = {}
    first, last = memory_map.native_range()
    for name, msb, lsb, pno, group, prefix in boards.BOARDS:
        params = groups[group][1]
        end = max(q + first_match(parameters.SIZES, n, 1) - 1 for q, n in params.items())
        check(min(params) >= first and end <= last, f"{name}: parameters outside the native block")
        # The board's own parameters, then reserved bytes up to the generic block's end.
        blk = build_block(groups, "BoardNative", [(group, first, last)], None, name="PlgNative")
        check(blk.size == last - first + 1, f"{name}: {blk.size} native bytes")
        tables = board_value_texts(blk)
        voice_file = f"{name}.lst"
        lines = ["[PlugInBorad]", f"Name={name}", f"MSB={msb}", f"LSB={lsb}",
                 f"ProductNo={pno}", f"VoiceFile={voice_file}"]
        lines += list_section("block_list", [blk.section]) + block_lines(blk)
        lines += string_tables(tables, suffix=f"_{name}")
        lines += ["[AssignStyleList]", "size=0", "[AssignStyleDataList]", "size=0"]
        files[f"PlugIn/{name}.tpm"] = lines
        vl = list_section("vce_list", [f"{boards.VOICE_MSB},Banks"])
        vl += list_section("Banks", [f"0,127,Bank{lsb:02d}" for lsb in boards.VOICE_BANK_LSBS],
                           extra=["type=0"])
        for lsb in boards.VOICE_BANK_LSBS:
            vl += list_section(f"Bank{lsb:02d}",
                               [f"{p},{lsb},{prefix} {chr(65 + lsb)}{p + 1:03d}"
                                for p in range(128)], extra=["type=2"])
        files[f"PlugIn/{voice_file}"] = vl
    return files


def parts_ini():
    # Voice-select banks: user and preset banks are stored voice-memory categories (type 1).
    banks = [(c, name) for c, (name, _, _, _, _) in enumerate(vm.CATEGORIES)
             if c < len(vm.BANK_LSB)]
    lines = ["[VoiceSelectType0]", f"CategoryNum={len(banks)}"]
    for n, (c, name) in enumerate(banks, start=1):
        short = "".join(w if w.isdigit() else w[0] for w in name.split())
        lines.append(f"{n}=1,{name},{short},{c},{vm.BANK_MSB},{vm.BANK_LSB[c]}")
    return lines


def preset_bank_info():
    lines = []
    for c, (_, _, count, _, preset) in enumerate(vm.CATEGORIES):
        if preset:
            lines += [f"[CategoryNo{c}]", f"VoiceNum={count}"]
            lines += [f"Voice{v}={vm.BANK_MSB:02X},{vm.BANK_LSB[c]:02X},{v:02X}" for v in range(count)]
    return lines


def generate(groups):
    kinds = build_voice_kinds(groups)
    audition = [build_block(groups, n, s, ch) for n, s, ch in memory_map.audition_blocks()]
    link_sections = build_links([b for _, bl in kinds for b in bl] + audition)
    template, container_info = container_template()
    files = {"VEKT5_7.tpm": main_definition(groups, kinds, audition, link_sections,
                                            container_info),
             "parts.ini": parts_ini(), "PresetBankInfo.ini": preset_bank_info(),
             qz.DATA_FILE: template, qz.DUPLICATE_FILE: duplicate_template()}
    files.update(board_files(groups))
    validate_records(kinds)
    return files, [b for _, bl in kinds for b in bl] + audition


def validate_records(kinds):
    for (word, blocks), size in zip(kinds, vm.RECORD_SIZE):
        offset = 0
        for b in blocks:
            mark = vm.RECORD_MARKS.get(b.section)
            check(mark is None or mark == offset, f"{b.section} starts at {offset}, not {mark}")
            offset += b.size
        check(offset == size, f"{word} voice holds {offset} bytes, not {size}")
    for (_, tpl, _, _, _), area in zip(vm.CATEGORIES, vm.LIBRARY["voice_data"][2]):
        check(area[4] == tpl and vm.RECORD_SIZE[tpl] <= area[3], f"area {area} misfits")


def validate(groups, files, blocks):
    placed = {p.ident for b in blocks for p in b.params if hasattr(p, "ident")}
    for group, (_, named) in groups.items():
        if group.startswith("kPluginNativeB"):
            continue  # placed in the board files
        missing = set(named.values()) - placed
        check(not missing, f"{group}: {sorted(missing)} lie in no block")
    for b in blocks:
        check(b.size <= MAX_DUMP, f"{b.section}: {b.size} bytes do not fit one dump")
        for p in b.params:
            check(known_style(p.display), f"{p.name}: display style {p.display} does not exist")
            if p.display != -1 and p.size <= 2:
                check_texts(p.name, p.lo, p.hi, p.assign, p.display)
    for path, lines in files.items():
        if isinstance(lines, bytes):
            continue
        for line in lines:
            check(len(line.encode("latin-1")) + 2 <= 511, f"{path}: line too long: {line[:40]}")
            check("\t" not in line and ";" not in line, f"{path}: bad character: {line}")
            check(line.startswith("[") or not ("[" in line and "]" in line),
                  f"{path}: a bracket pair would read as a section: {line}")
    sections = [l for l in files["VEKT5_7.tpm"] if l.startswith("[")]
    check(len(sections) == len(set(sections)), "section names repeat in the main file")


def write(files, out):
    for path, lines in files.items():
        full = os.path.join(out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            if isinstance(lines, bytes):  # a binary template
                f.write(lines)
            else:
                f.write("".join(l + "\r\n" for l in lines).encode("latin-1"))


def main(argv):
    if len(argv) > 1 and argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0
    # Anything else that looks like an option is a mistake, not a folder to write into.
    if len(argv) > 2 or (len(argv) > 1 and argv[1].startswith("-")):
        print("usage: gen_installation.py [output folder]", file=sys.stderr)
        return 2
    out = argv[1] if len(argv) > 1 else DEFAULT_OUT
    groups = read_name_groups()
    files, blocks = generate(groups)
    validate(groups, files, blocks)
    write(files, out)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except DefinitionError as e:
        print(f"gen_installation: {e}", file=sys.stderr)
        sys.exit(1)
