"""The converter with Python receivers: delivery, errors raised by receivers,
and several Python threads feeding it at once."""

import threading

import numpy as np
import pytest

import ostrel


def cloud(n, value=0.0, sequence=0):
    return ostrel.XYZICloud(np.full((n, 3), value), np.full(n, value), sequence=sequence)


def test_receivers_share_one_cloud_in_connection_order():
    converter = ostrel.XYZIPclConverter()
    seen = []
    converter.connect(lambda c: seen.append(("first", c)))
    converter.connect(lambda c: seen.append(("second", c)))
    converter.slot(cloud(3, 2.0, sequence=9))
    assert [name for name, _ in seen] == ["first", "second"]
    first, second = seen[0][1], seen[1][1]
    assert first.points.__array_interface__["data"][0] == second.points.__array_interface__["data"][0]
    assert first.seq == 9 and len(first) == 3
    np.testing.assert_array_equal(first.points["x"], [2.0, 2.0, 2.0])


def test_disconnected_receivers_get_nothing():
    converter = ostrel.XYZIPclConverter()
    calls = []
    connection = converter.connect(lambda c: calls.append("a"))
    converter.connect(lambda c: calls.append("b"))
    connection.disconnect()
    converter.slot(cloud(1))
    assert calls == ["b"]
    converter.disconnect_all()
    converter.slot(cloud(1))
    assert calls == ["b"]


def test_an_exception_in_a_receiver_reaches_the_caller():
    converter = ostrel.XYZIPclConverter()
    later = []

    def broken(_):
        raise KeyError("receiver failed")

    converter.connect(broken)
    converter.connect(later.append)
    with pytest.raises(KeyError, match="receiver failed"):
        converter.slot(cloud(2))
    assert later == []
    # The converter is still usable afterwards.
    converter.disconnect_all()
    converter.connect(later.append)
    converter.slot(cloud(2))
    assert len(later) == 1


def test_two_threads_convert_at_once():
    converter = ostrel.XYZIPclConverter()
    received = {0: [], 1: []}
    lock = threading.Lock()

    def receiver(pcl_cloud):
        with lock:
            received[pcl_cloud.seq % 2].append(float(pcl_cloud.points["x"][0]))

    converter.connect(receiver)
    errors = []

    def feed(worker):
        try:
            for i in range(200):
                converter.slot(cloud(1000, value=float(worker), sequence=2 * i + worker))
        except Exception as error:  # reported below; a thread cannot raise into the test
            errors.append(error)

    threads = [threading.Thread(target=feed, args=(w,)) for w in (0, 1)]
    for thread in threads:
        thread.start()
    # Connecting while both threads convert must neither deadlock nor crash.
    extra = [converter.connect(lambda c: None) for _ in range(20)]
    for thread in threads:
        thread.join(timeout=60)
        assert not thread.is_alive()
    assert errors == []
    assert received[0] == [0.0] * 200 and received[1] == [1.0] * 200
    assert len(extra) == 20


def test_a_receiver_feeding_its_own_converter_gets_an_error_not_a_deadlock():
    converter = ostrel.XYZIPclConverter()
    converter.connect(lambda c: converter.slot(cloud(1)))
    with pytest.raises(RuntimeError, match="while it delivers"):
        converter.slot(cloud(1))
