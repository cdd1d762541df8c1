"""Files dropped as a file manager drops them: the X drag-and-drop protocol (XDND) spoken from a
window of our own to the window under a point of the display, with python-xlib."""
import time
import urllib.parse

from Xlib import X, display
from Xlib.protocol import event

XDND_VERSION = 5


def drop_files(display_name, paths, x, y, timeout=10.0):
    """Drops the files `paths` at display point (x, y); True when the target took them
    (answered XdndFinished with the drop accepted)."""
    d = display.Display(display_name)
    try:
        return _drop(d, paths, x, y, timeout)
    finally:
        d.close()


def _atom(d, name):
    return d.intern_atom(name)


def _target_at(d, x, y):
    """The window under the point that says it takes drops (XdndAware), and its version."""
    root = d.screen().root
    aware = _atom(d, "XdndAware")
    window = root
    while True:
        reply = window.translate_coords(root, x, y)
        child = reply.child
        if not child:
            return None, 0
        prop = child.get_full_property(aware, X.AnyPropertyType)
        if prop is not None and len(prop.value):
            return child, int(prop.value[0])
        window = child


def _send(d, target, kind, data):
    message = event.ClientMessage(window=target, client_type=kind, data=(32, data))
    target.send_event(message, event_mask=0)
    d.flush()


def _wait(d, deadline, wanted):
    """Handles events until `wanted(event)` is true; False at the deadline."""
    while time.monotonic() < deadline:
        while d.pending_events():
            e = d.next_event()
            if wanted(e):
                return True
        time.sleep(0.01)
    return False


def _drop(d, paths, x, y, timeout):
    deadline = time.monotonic() + timeout
    root = d.screen().root
    source = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
    target, version = _target_at(d, x, y)
    if target is None:
        return False
    version = min(version, XDND_VERSION)
    uri_list = _atom(d, "text/uri-list")
    selection = _atom(d, "XdndSelection")
    copy = _atom(d, "XdndActionCopy")
    status, finished = _atom(d, "XdndStatus"), _atom(d, "XdndFinished")
    data = "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in paths).encode()
    source.set_selection_owner(selection, X.CurrentTime)

    _send(d, target, _atom(d, "XdndEnter"), [source.id, version << 24, uri_list, 0, 0])
    _send(d, target, _atom(d, "XdndPosition"), [source.id, 0, (x << 16) | y, X.CurrentTime, copy])
    accepted = []

    def on_status(e):
        if e.type == X.ClientMessage and e.client_type == status:
            accepted.append(e.data[1][1] & 1)
            return True
        return False

    if not _wait(d, deadline, on_status) or not accepted[0]:
        _send(d, target, _atom(d, "XdndLeave"), [source.id, 0, 0, 0, 0])
        return False
    _send(d, target, _atom(d, "XdndDrop"), [source.id, 0, X.CurrentTime, 0, 0])
    done = []

    def serve(e):
        # The target asks for the data; then says it has finished.
        if e.type == X.SelectionRequest:
            e.requestor.change_property(e.property, e.target, 8, data)
            reply = event.SelectionNotify(time=e.time, requestor=e.requestor,
                                          selection=e.selection, target=e.target,
                                          property=e.property)
            e.requestor.send_event(reply, event_mask=0)
            d.flush()
            return False
        if e.type == X.ClientMessage and e.client_type == finished:
            done.append(version < 5 or e.data[1][1] & 1)
            return True
        return False

    return _wait(d, deadline, serve) and bool(done[0])
