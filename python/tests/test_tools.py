"""Sequence check, IP address operations, newline delimiting and settings
conversion."""

import filecmp
import subprocess

import pytest

import ostrel
from ostrel import ip

Result = ostrel.SequenceCheck.Result


def test_sequence_check():
    check = ostrel.SequenceCheck()
    steps = [(100, Result.OK, 100, 2**64 - 1), (101, Result.OK, 100, 0),
             (105, Result.MISSING_DATA, 101, 3), (105, Result.DUPLICATE, 101, 3),
             (103, Result.OUT_OF_ORDER, 101, 3)]
    for sequence, result, previous, discarded in steps:
        assert check.check(sequence) == result
        assert (check.previous(), check.discarded()) == (previous, discarded)
    assert check.missing_total() == 3
    check.reset()
    assert check.check(1) == Result.OK and check.missing_total() == 0
    assert ostrel.SequenceCheck.result_text(Result.MISSING_DATA) == "Missing data"
    with pytest.raises(TypeError):
        check.check(-1)


@pytest.mark.parametrize(
    "function, argument, expected",
    [
        (ip.is_ipv4, "192.168.1.10", True),
        (ip.is_ipv4, "::1", False),
        (ip.is_ipv6, "::1", True),
        (ip.is_ipv6, "[::1]", False),
        (ip.is_ipv6, "", False),
        (ip.unoptimize_ipv6_address, "2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:1"),
        (ip.unoptimize_ipv6_address, "1::", "0001:0000:0000:0000:0000:0000:0000:0000"),
        (ip.unoptimize_ipv6_address, "fe80::1", "fe80::1"),
        (ip.split_ip_address_from_string, "10.0.0.1:8080", "10.0.0.1"),
        (ip.split_port_from_string, "::ffff:10.0.0.1:8080", "8080"),
        (ip.split_port_from_string, "[::1]:8080", "undefined"),
        (ip.simplify_ipv4_address, "::ffff:10.0.0.1", "10.0.0.1"),
        (ip.simplify_ip_address_format, "1::ffff:2", "0001:0000:0000:0000:0000:0000:ffff:2"),
        (ip.to_ipv6_with_brackets, "::1", "[::1]"),
    ],
)
def test_ip_operations(function, argument, expected):
    assert function(argument) == expected


def test_unparsable_addresses_raise_value_error():
    for function in (ip.unoptimize_ipv6_address, ip.to_ipv6_with_brackets, ip.simplify_ipv4_address):
        with pytest.raises(ValueError, match="not an IP address"):
            function("[::1]:8080")


@pytest.mark.parametrize(
    "text, expected",
    [("", "\n"), ("a\r\nb\n", "ab\n"), ("\t\n\r", "\n"), ("a\x0bb\x0c\x00c", "a\x0bb\x0c\x00c\n"),
     (b"a\tb\xff", b"ab\xff\n"), ("naïve\ttext", "naïvetext\n")],
)
def test_newline_delimit(text, expected):
    assert ostrel.newline_delimit(text) == expected


def test_newline_delimit_refuses_other_types():
    with pytest.raises(TypeError, match="str or bytes"):
        ostrel.newline_delimit(5)


@pytest.mark.parametrize(
    "inputs, options",
    [
        ({"halcett": "halcett.ini"}, []),
        ({"pellam": "pellam-kestrin.xml", "lidars": ["gate", "north"]}, ["-l", "gate,north"]),
        ({"halcett": "halcett.ini", "pellam": "pellam-kestrin.xml", "lidars": "north,east,gate"},
         ["-l", "north,east,gate"]),
    ],
)
def test_convert_settings_writes_what_the_program_writes(tmp_path, examples_dir, converter_program,
                                                         inputs, options):
    template = str(examples_dir / "tarvio-template.xml")
    files = {key: str(examples_dir / value) for key, value in inputs.items() if key != "lidars"}
    ours, theirs = tmp_path / "python.xml", tmp_path / "program.xml"
    ostrel.convert_settings(str(ours), template, lidars=inputs.get("lidars"), **files)
    command = [converter_program, "-t", template, "-o", str(theirs)] + options
    if "halcett" in files:
        command += ["-g", files["halcett"]]
    if "pellam" in files:
        command += ["-v", files["pellam"]]
    subprocess.run(command, check=True, capture_output=True, timeout=60)
    assert filecmp.cmp(ours, theirs, shallow=False)


@pytest.mark.parametrize(
    "inputs, message",
    [
        ({}, "Neither a Halcett settings file nor a Pellam calibration file was provided"),
        ({"pellam": "pellam-kestrin.xml"}, "'--lidars-to-use' is required"),
        ({"halcett": "absent.ini"}, "Unable to parse Halcett settings file"),
        ({"halcett": "tarvio-template.xml"}, "Unable to parse Halcett settings file"),
    ],
)
def test_convert_settings_failures(tmp_path, examples_dir, inputs, message):
    output = tmp_path / "out.xml"
    files = {key: str(examples_dir / value) for key, value in inputs.items()}
    with pytest.raises(ostrel.SettingsConversionError, match=message):
        ostrel.convert_settings(str(output), str(examples_dir / "tarvio-template.xml"), **files)
    assert not output.exists()
    assert issubclass(ostrel.SettingsConversionError, RuntimeError)
