import socket, sys
mode = sys.argv[1]
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0)); srv.listen(1)
print(srv.getsockname()[1], flush=True)
c, _ = srv.accept()
try:
    if mode == "big":
        c.sendall(b'<defTextVector device="d" name="n"><defText name="t">')
        block = b"A" * (1 << 20)
        for i in range(100): c.sendall(block)
        c.sendall(b'</defText></defTextVector>')
    else:
        i = 0
        while i < 300000:
            c.sendall(('<defSwitchVector device="d" name="p%d" state="Idle" perm="rw" rule="OneOfMany"><defSwitch name="s">Off</defSwitch></defSwitchVector>\n' % i).encode()); i += 1
    import time; time.sleep(30)
except Exception as e:
    pass
