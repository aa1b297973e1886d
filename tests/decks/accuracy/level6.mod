* level 6
.model nch nmos level=6 vto=0.8 kv=2 nv=1 kc=5e-5 nc=1.2 lambda0=0.02 gamma=0.6 phi=0.7 tox=25n cgso=3e-10 cgdo=3e-10 cgbo=2e-10 cj=3e-4 cjsw=3e-10 mj=0.5 mjsw=0.33 pb=0.8
.model pch pmos level=6 vto=-0.8 kv=2 nv=1 kc=2e-5 nc=1.2 lambda0=0.03 gamma=0.5 phi=0.7 tox=25n cgso=3e-10 cgdo=3e-10 cgbo=2e-10 cj=5e-4 cjsw=4e-10 mj=0.5 mjsw=0.33 pb=0.8
