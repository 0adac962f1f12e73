#!/usr/bin/python3
"""Draws the drawing tools' glyphs (glyphs/toolNN.svg, NN = tool type) of the
icon font: strokes, dots and rings as polygons, merged with fontforge into
plain contours so that the font's generator gets no overlapping pieces.

Usage: draw_tool_glyphs.py <glyph folder>   (needs python3-fontforge)
"""
import math, sys
W = 64  # stroke width
def area(p):
    return sum(p[i][0]*p[(i+1)%len(p)][1]-p[(i+1)%len(p)][0]*p[i][1] for i in range(len(p)))/2
def orient(p, outer=True):
    a = area(p)
    if (a < 0) != outer: p = p[::-1]
    return p
def seg(x1,y1,x2,y2,w=W):
    dx,dy=x2-x1,y2-y1; L=math.hypot(dx,dy); nx,ny=-dy/L*w/2,dx/L*w/2
    return [orient([(x1+nx,y1+ny),(x2+nx,y2+ny),(x2-nx,y2-ny),(x1-nx,y1-ny)])]
def circle_pts(cx,cy,rx,ry,n=48,a0=0,a1=2*math.pi):
    return [(cx+rx*math.cos(a0+(a1-a0)*i/n), cy+ry*math.sin(a0+(a1-a0)*i/n)) for i in range(n+ (0 if a1-a0>=2*math.pi-1e-9 else 1))]
def disc(cx,cy,r): return [orient(circle_pts(cx,cy,r,r,32))]
def ring(cx,cy,rx,ry=None,w=W):
    ry = rx if ry is None else ry
    return [orient(circle_pts(cx,cy,rx+w/2,ry+w/2,64)), orient(circle_pts(cx,cy,rx-w/2,ry-w/2,64),False)]
def arc(cx,cy,r,a0,a1,w=W,n=40):
    # an annular sector (angles in SVG's y-down sense)
    o=circle_pts(cx,cy,r+w/2,r+w/2,n,a0,a1); i=circle_pts(cx,cy,r-w/2,r-w/2,n,a0,a1)
    return [orient(o+i[::-1])]
def poly(*pts): return [orient(list(pts))]
def outline_poly(pts,w=W):
    # a closed outline: the polygon and the polygon shrunk by w (convex only)
    cx=sum(p[0] for p in pts)/len(pts); cy=sum(p[1] for p in pts)/len(pts)
    n=len(pts); inner=[]
    lines=[]
    for i in range(n):
        (x1,y1),(x2,y2)=pts[i],pts[(i+1)%n]
        dx,dy=x2-x1,y2-y1; L=math.hypot(dx,dy); nx,ny=-dy/L,dx/L
        if (cx-x1)*nx+(cy-y1)*ny<0: nx,ny=-nx,-ny
        lines.append((x1+nx*w,y1+ny*w,dx,dy))
    for i in range(n):
        x1,y1,dx1,dy1=lines[i-1]; x2,y2,dx2,dy2=lines[i]
        den=dx1*dy2-dy1*dx2; t=((x2-x1)*dy2-(y2-y1)*dx2)/den
        inner.append((x1+dx1*t,y1+dy1*t))
    return [orient(list(pts)), orient(inner,False)]
def dashed(x1,y1,x2,y2,dash=110,gap=70,w=W):
    L=math.hypot(x2-x1,y2-y1); out=[]; s=0
    while s<L:
        e=min(s+dash,L); out+=seg(x1+(x2-x1)*s/L,y1+(y2-y1)*s/L,x1+(x2-x1)*e/L,y1+(y2-y1)*e/L,w); s=e+gap
    return out
def arrowhead(x1,y1,x2,y2,size=170):
    dx,dy=x2-x1,y2-y1; L=math.hypot(dx,dy); ux,uy=dx/L,dy/L; nx,ny=-uy,ux
    bx,by=x2-ux*size,y2-uy*size
    return poly((x2,y2),(bx+nx*size*0.55,by+ny*size*0.55),(bx-nx*size*0.55,by-ny*size*0.55))
def arrow2(x1,y1,x2,y2,w=W,size=150):
    dx,dy=x2-x1,y2-y1; L=math.hypot(dx,dy); ux,uy=dx/L,dy/L
    return seg(x1+ux*size*0.8,y1+uy*size*0.8,x2-ux*size*0.8,y2-uy*size*0.8,w)+arrowhead(x1,y1,x2,y2,size)+arrowhead(x2,y2,x1,y1,size)
def rect(x1,y1,x2,y2): return poly((x1,y1),(x2,y1),(x2,y2),(x1,y2))

def svg(contours):
    d=' '.join('M'+' L'.join(f'{x:.0f},{y:.0f}' for x,y in c)+' Z' for c in contours)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000" viewBox="0 0 1000 1000">\n'
            f'  <path fill="#000" fill-rule="nonzero" d="{d}"/>\n</svg>\n')

T = {}
# 0 horizontal line with its handle
T[0] = seg(60,500,940,500,100) + rect(400,400,600,600)
# 1 vertical line with its handle
T[1] = seg(500,60,500,940,100) + rect(400,400,600,600)
# 2 straight line across, two points on it
T[2] = seg(80,920,920,80) + disc(360,640,80) + disc(640,360,80)
# 3 segment between two end points
T[3] = seg(200,800,800,200) + disc(200,800,95) + disc(800,200,95)
# 4 arrow
T[4] = seg(150,850,760,240) + arrowhead(150,850,880,120,260)
# 5 parallel channel: two parallel lines
T[5] = seg(80,680,680,80) + seg(320,920,920,320)
# 6 triangle
T[6] = outline_poly([(500,130),(900,850),(100,850)])
# 7 rectangle
T[7] = outline_poly([(100,220),(900,220),(900,780),(100,780)])
# 8 golden section: lines at 0, .236, .382, .618, 1 over the rise they divide
T[8] = []
for f in (0,0.236,0.382,0.618,1.0):
    y=880-760*f; T[8]+=seg(320,y,940,y,48)
T[8] += seg(80,880,300,120,48)+disc(80,880,60)+disc(300,120,60)
# 9 percentage lines: a per-cent sign and even lines
T[9] = []
for k in range(5):
    y=120+190*k; T[9]+=seg(560,y,940,y,48)
T[9] += ring(170,250,85,85,50)+ring(370,750,85,85,50)+seg(420,140,120,860,56)
# 10 cycle lines: evenly spaced verticals on a base line
T[10] = seg(60,860,940,860,48)
for k in range(5): T[10]+=seg(110+195*k,120,110+195*k,860,48)
# 11 Fibonacci time zones: verticals at 1,1,2,3,5 spacing on a base line
T[11] = seg(60,860,940,860,48)
for x in (80,160,240,400,640,920): T[11]+=seg(x,120,x,860,48)
# 12 speed lines: three lines from the origin to one vertical
T[12] = seg(900,100,900,880,48)
for y in (100,360,620): T[12]+=seg(110,880,900,y,48)
T[12] += disc(110,880,70)
# 13 Gann fan: five rays from a corner
T[13] = disc(110,890,75)
for a in (10,27,45,63,80):
    r=math.radians(a); T[13]+=seg(110,890,110+820*math.cos(r),890-820*math.sin(r),44)
# 14 regression channel: a middle line between two dashed ones
T[14] = seg(80,700,920,300) + dashed(80,460,920,60,100,60,44) + dashed(80,940,920,540,100,60,44)
# 15 arc
T[15] = arc(500,780,380,math.pi,2*math.pi) + seg(60,780,940,780,40)
# 16 concentric half circles
T[16] = arc(500,820,120,math.pi,2*math.pi,48)+arc(500,820,260,math.pi,2*math.pi,48)+arc(500,820,400,math.pi,2*math.pi,48)
# 17 icon mark: a star
pts=[]
for k in range(10):
    r=420 if k%2==0 else 170; a=-math.pi/2+k*math.pi/5
    pts.append((500+r*math.cos(a),530+r*math.sin(a)))
T[17] = [orient(pts)]
# 18 text note: a letter T
T[18] = rect(160,130,840,260) + rect(430,260,570,880)
# 19 eraser: a tilted block with its rubber end, on a base line
c,s=math.cos(math.radians(-40)),math.sin(math.radians(-40))
def rot(x, y, cx=520, cy=470): return (cx+(x)*c-(y)*s, cy+(x)*s+(y)*c)
T[19] = [orient([rot(-320,-150),rot(30,-150),rot(30,150),rot(-320,150)])]
T[19] += [orient([rot(80,-150),rot(330,-150),rot(330,150),rot(80,150)])]
T[19] += seg(80,900,920,900,48)
# 20 default pen: a pencil
c,s=math.cos(math.radians(-45)),math.sin(math.radians(-45))
def rot2(x,y,cx=500,cy=500): return (cx+x*c-y*s, cy+x*s+y*c)
T[20] = [orient([rot2(-230,-110),rot2(350,-110),rot2(350,110),rot2(-230,110)])]
T[20] += [orient([rot2(-290,-110),rot2(-290,110),rot2(-460,0)])]
T[20] += [orient([rot2(400,-110),rot2(460,-110),rot2(460,110),rot2(400,110)])]
# 21 clear drawings: a waste bin
T[21] = rect(120,190,880,260) + rect(400,90,600,150) + rect(340,150,400,190) + rect(600,150,660,190)
T[21] += outline_poly([(200,300),(800,300),(740,920),(260,920)],60)
T[21] += rect(380,400,430,820) + rect(570,400,620,820)
# 23 ray: a segment and its dash-dot continuation
T[23] = seg(100,900,460,540) + disc(100,900,80) + disc(460,540,80)
T[23] += seg(560,440,660,340) + disc(730,270,38) + seg(800,200,900,100)
# 24 polyline
P=[(80,760),(330,300),(560,640),(920,180)]
T[24] = []
for a,b in zip(P,P[1:]): T[24]+=seg(*a,*b,52)
for p in P: T[24]+=disc(*p,66)
# 25 sine wave
pts=[(80+840*i/60, 500-330*math.sin(2*math.pi*i/60)) for i in range(61)]
T[25]=[]
for a,b in zip(pts,pts[1:]): T[25]+=seg(*a,*b,60)
T[25] += disc(*pts[0],30)+disc(*pts[-1],30)
for i in range(1,60): T[25]+=disc(*pts[i],30)
# 26 angle line: two legs from a vertex, the angle marked
T[26] = seg(100,860,920,860,56) + seg(100,860,800,170,56) + arc(100,860,380,-math.radians(44.5),0,44) + disc(100,860,70)
# 27 circle by centre and rim point
T[27] = ring(500,500,380) + disc(500,500,70) + seg(500,500,769,231,44) + disc(769,231,62)
# 28 ellipse in its rectangle
T[28] = ring(500,500,410,250)
# 29 wave ruler: three points, their legs and the measured level
T[29] = seg(100,840,420,180,52) + seg(420,180,900,620,52) + dashed(100,620,900,620,80,50,36)
T[29] += disc(100,840,66)+disc(420,180,66)+disc(900,620,66)
# 30 equal distance: three even lines with their spans marked
T[30] = seg(380,130,940,130,48)+seg(380,500,940,500,48)+seg(380,870,940,870,48)
T[30] += arrow2(180,150,180,480,44,120) + arrow2(180,520,180,850,44,120)
# 31 Fibonacci time extension: a rise and the dashed zones it projects
T[31] = seg(60,880,240,160,52) + disc(60,880,66) + disc(240,160,66)
for x in (360,480,600,800,940): T[31]+=dashed(x,100,x,900,90,60,40)
# 32 time ruler: a span between two verticals
T[32] = seg(100,200,100,800,56) + seg(900,200,900,800,56) + arrow2(130,500,870,500,52,170)
# 33 price ruler: a span between two horizontals
T[33] = seg(200,100,800,100,56) + seg(200,900,800,900,56) + arrow2(500,130,500,870,52,170)

out = sys.argv[1]
for k,v in T.items():
    open(f'{out}/tool{k:02d}.svg','w').write(svg(v))

# Merge the overlapping pieces once here so that the font's generator gets
# plain non-overlapping contours (outer ones and their holes).
import fontforge
def bbox(cs):
    xs=[x for c in cs for x,_ in c]; ys=[y for c in cs for _,y in c]
    return min(xs),min(ys),max(xs),max(ys)
for k,v in T.items():
    f = fontforge.font(); f.em = 1000; f.ascent = 880; f.descent = 120
    g = f.createChar(0xE000 + k)
    path = f'{out}/tool{k:02d}.svg'
    g.importOutlines(path)
    layer = g.foreground
    assert len(layer) == len(v), (k, len(layer), len(v))
    for c, mine in zip(layer, v):
        if bool(c.isClockwise()) != (area(mine) < 0):
            c.reverseDirection()
    g.foreground = layer
    g.transform((16,0,0,16,0,0))
    g.removeOverlap()
    g.transform((1/16,0,0,1/16,0,0))
    fx0,fy0,fx1,fy1 = g.boundingBox()
    sx0,sy0,sx1,sy1 = bbox(v)
    assert abs((fx1-fx0)-(sx1-sx0)) < 3 and abs((fy1-fy0)-(sy1-sy0)) < 3, (k, g.boundingBox(), bbox(v))
    merged=[]
    for c in g.foreground:
        pts=[(p.x - fx0 + sx0, sy0 + (fy1 - p.y)) for p in c]
        assert all(p.on_curve for p in c)
        merged.append(pts)
    open(path,'w').write(svg(merged).replace('nonzero','evenodd'))
