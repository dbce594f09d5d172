"""IP address text: classification, IPv4-mapped rewriting, expansion of
compressed IPv6 text and splitting of address-colon-port text."""

from ._ostrel import ip as _ip

is_ipv4 = _ip.is_ipv4
is_ipv6 = _ip.is_ipv6
to_ipv6_without_brackets = _ip.to_ipv6_without_brackets
to_ipv6_with_brackets = _ip.to_ipv6_with_brackets
unoptimize_ipv6_address = _ip.unoptimize_ipv6_address
simplify_ipv4_address = _ip.simplify_ipv4_address
simplify_ip_address_format = _ip.simplify_ip_address_format
split_ip_address_from_string = _ip.split_ip_address_from_string
split_port_from_string = _ip.split_port_from_string
set_v6_protocol = _ip.set_v6_protocol

__all__ = [
    "is_ipv4",
    "is_ipv6",
    "to_ipv6_without_brackets",
    "to_ipv6_with_brackets",
    "unoptimize_ipv6_address",
    "simplify_ipv4_address",
    "simplify_ip_address_format",
    "split_ip_address_from_string",
    "split_port_from_string",
    "set_v6_protocol",
]
