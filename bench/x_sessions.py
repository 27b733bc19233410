"""Window sessions on a virtual X server (Xvfb, no GPU): the time from the
program's start to its first presented frame, and the peak memory of its
whole process tree.

The first presented frame is seen on the X server itself, the same way for
every program: the screen (black, Xvfb -br) is read back every few
milliseconds (the root window, through libX11's MIT-SHM read-back), and the first
frame is the first read-back in which the screen shows a picture, more than
two colours among a grid of sampled pixels. A window being mapped or cleared
to one colour does not count; the first frame the program draws does. The
time includes the read-back's own delay (one poll, about 5 ms at most).

Peak memory is the larger of the exited process's own high-water mark (wait4's
ru_maxrss) and the sum of the high-water marks (VmHWM) of every process of its
tree, sampled alongside.
"""
import ctypes
import os
import signal
import time

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to what is read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class ShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


class Screen:
    """A connection to the X server that reads back what its screen shows:
    through shared memory (MIT-SHM, about a millisecond a read-back) where the
    server allows it, else through XGetImage (about ten)."""

    def __init__(self, display):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XDefaultVisual.restype = ctypes.c_void_p
        x.XDefaultVisual.argtypes = x.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.name = display
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open the X display {display}")
        self.root = x.XDefaultRootWindow(self.dpy)
        self.width = x.XDisplayWidth(self.dpy, 0)
        self.height = x.XDisplayHeight(self.dpy, 0)
        self.shm = None
        try:
            self._attach_shm()
        except OSError:
            self.shm = None
        self.method = "MIT-SHM" if self.shm else "XGetImage"

    def _attach_shm(self):
        xext = ctypes.cdll.LoadLibrary("libXext.so.6")
        libc = ctypes.CDLL(None, use_errno=True)
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        xext.XShmCreateImage.restype = ctypes.POINTER(XImage)
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_void_p, ctypes.POINTER(ShmSegmentInfo), ctypes.c_uint,
                                         ctypes.c_uint]
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(ShmSegmentInfo)]
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XImage), ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        if not xext.XShmQueryExtension(self.dpy):
            return
        info = ShmSegmentInfo()
        img = xext.XShmCreateImage(self.dpy, self.x.XDefaultVisual(self.dpy, 0), self.x.XDefaultDepth(self.dpy, 0),
                                   ZPIXMAP, None, ctypes.byref(info), self.width, self.height)
        if not img:
            return
        size = img.contents.bytes_per_line * img.contents.height
        IPC_CREAT, IPC_RMID = 0o1000, 0
        info.shmid = libc.shmget(0, size, IPC_CREAT | 0o600)
        if info.shmid < 0:
            return
        info.shmaddr = libc.shmat(info.shmid, None, 0)
        ok = info.shmaddr not in (None, ctypes.c_void_p(-1).value) and xext.XShmAttach(self.dpy, ctypes.byref(info))
        self.x.XSync(self.dpy, 0)
        libc.shmctl(info.shmid, IPC_RMID, None)  # freed once both sides let go
        if not ok:
            return
        img.contents.data = info.shmaddr
        self.shm = (xext, img, info,
                    memoryview((ctypes.c_uint32 * (size // 4)).from_address(info.shmaddr)).cast("B").cast("I"))

    def colours(self, step=7):
        """How many colours a grid of sampled pixels of the screen shows:
        every step-th pixel of every step-th row (step odd, so the grid does
        not line up with stripes)."""
        if self.shm:
            xext, img, _, pixels = self.shm
            if not xext.XShmGetImage(self.dpy, self.root, img, 0, 0, ALL_PLANES):
                return 0
            return self._count(pixels, img.contents.bytes_per_line // 4, step)
        img = self.x.XGetImage(self.dpy, self.root, 0, 0, self.width, self.height, ALL_PLANES, ZPIXMAP)
        if not img:
            return 0
        try:
            i = img.contents
            pixels = memoryview((ctypes.c_uint32 * (i.bytes_per_line * i.height // 4)).from_address(i.data))
            return self._count(pixels.cast("B").cast("I"), i.bytes_per_line // 4, step)
        finally:
            self.x.XFree(ctypes.c_void_p(img.contents.data))
            self.x.XFree(img)

    def _count(self, pixels, per_row, step):
        seen = set()
        for row in range(0, self.height, step):
            seen.update(pixels[row * per_row:row * per_row + self.width:step])
        return len({p & 0xFFFFFF for p in seen})

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def tree_pids(root_pid):
    """The process and all its descendants alive now."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(name))
    out, todo = [], [root_pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def vm_hwm_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def wait_blank(screen, timeout=10):
    """Waits until the screen shows nothing (the last session's window gone)."""
    end = time.monotonic() + timeout
    while screen.colours() > 1 and time.monotonic() < end:
        time.sleep(0.02)


def run_session(screen, argv, env, hold_s, timeout_s=30, poll_s=0.004):
    """Starts the program, waits for its first presented frame, keeps it
    running hold_s seconds more, then ends it (SIGTERM, then SIGKILL).
    Returns {"first_frame_ms", "peak_kB", "error"}."""
    wait_blank(screen)
    hwm = {}
    devnull = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_RDWR, 0) for fd in (0, 1, 2)]
    start = time.monotonic()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=devnull)
    first = None
    last_tree = 0.0
    ended = None  # (status, rusage) once reaped

    def reap(flags):
        got, status, usage = os.wait4(pid, flags)
        return (status, usage) if got == pid else None

    try:
        while True:
            now = time.monotonic()
            if first is None and screen.colours() > 2:
                first = time.monotonic() - start
            if now - last_tree > 0.05:
                for p in tree_pids(pid):
                    hwm[p] = max(hwm.get(p, 0), vm_hwm_kb(p))
                last_tree = now
            if first is not None and now - start - first >= hold_s:
                break
            if first is None and now - start > timeout_s:
                break
            ended = reap(os.WNOHANG)
            if ended:
                break
            time.sleep(poll_s)
        if not ended:
            for p in tree_pids(pid):
                hwm[p] = max(hwm.get(p, 0), vm_hwm_kb(p))
    finally:
        exited_by_itself = ended is not None
        if not ended:
            os.kill(pid, signal.SIGTERM)
            deadline = time.monotonic() + 3
            while not ended and time.monotonic() < deadline:
                ended = reap(os.WNOHANG)
                time.sleep(0.01)
            if not ended:
                os.kill(pid, signal.SIGKILL)
                ended = reap(0)
    # The process's own high-water mark, kept by the kernel past its end
    # (across an exec too), and the sum over its tree as sampled.
    peak = max(sum(hwm.values()), ended[1].ru_maxrss)
    error = None
    if first is None:
        error = "exited before its first frame" if exited_by_itself else "no frame within %d s" % timeout_s
    return {"first_frame_ms": None if first is None else first * 1000, "peak_kB": peak, "error": error}
