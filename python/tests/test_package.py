"""The package surface: re-exports, stubs that match the compiled module,
and help() text for every public name."""

import ast
import inspect
import pathlib

import ostrel
from ostrel import ip

STUBS = pathlib.Path(__file__).resolve().parents[1] / "ostrel"


def stub_names(path):
    """Top-level names and, per class, member names of a stub file."""
    tree = ast.parse(path.read_text())
    names, members = set(), {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        if isinstance(node, ast.ClassDef):
            own = {
                item.name if isinstance(item, (ast.FunctionDef, ast.ClassDef)) else item.target.id
                for item in node.body
                if isinstance(item, (ast.FunctionDef, ast.ClassDef, ast.AnnAssign))
            }
            for base in node.bases:
                own |= members.get(getattr(base, "id", ""), set())
            members[node.name] = own
    return names, members


def public(names):
    return {name for name in names if not name.startswith("_")}


def test_stubs_describe_the_compiled_module():
    names, members = stub_names(STUBS / "__init__.pyi")
    assert set(ostrel.__all__) - {"ip"} <= names
    for name in ostrel.__all__:
        item = getattr(ostrel, name)
        if not inspect.isclass(item) or issubclass(item, BaseException):
            continue
        runtime = public(vars(item)) - {"Result"} if name == "SequenceCheck" else public(vars(item))
        assert runtime <= members[name], f"{name}: {runtime - members[name]}"
    ip_names, _ = stub_names(STUBS / "ip.pyi")
    assert set(ip.__all__) == ip_names
    assert public(vars(ostrel._ostrel.ip)) == set(ip.__all__)


def test_every_public_name_has_help_text():
    for name in ostrel.__all__:
        item = getattr(ostrel, name)
        assert inspect.getdoc(item), name
        if inspect.isclass(item) and not issubclass(item, BaseException):
            for member_name in public(vars(item)):
                assert inspect.getdoc(getattr(item, member_name)), f"{name}.{member_name}"
    for name in ip.__all__:
        assert inspect.getdoc(getattr(ip, name)), f"ip.{name}"
    text = ostrel.XYZICloud.__init__.__doc__
    assert "xyz" in text and "height" in text and "C-contiguous" in text
